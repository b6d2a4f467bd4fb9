#pragma once

// What the panel holds for one lane box: the lane's name, keys, colour and box, and its controls
// (the row of buttons, the preset browser, the pad, the corner boxes, the motion row, the knob grid,
// the sends and the envelope). A plain record, not a component: the controls stay the panel's own
// children, added in the panel's order, so their stacking, painting, focus order, hit-testing and
// coordinates are the panel's. The panel builds, places and wires them (PanelLanes.cpp,
// PanelActions.cpp, PanelMenus.cpp). Each member's comment names the per-lane list it stands for,
// read as laneStrips[lane].member. Message thread only; lives as long as the panel.

#include "editor/widgets/EnvCurve.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Pad.h"
#include "editor/widgets/SoloButton.h"

#include <memory>
#include <vector>

struct LaneStrip
{
    // The lane's record (lanes, LaneInfo): "BODY" .. "HIHAT"; its MIDI key range ("C0 - B1" ..);
    // its entry of laneColours; its lane box in panel pixels (set by the panel's resized); the knob
    // grid in grid order and the envelope's A, D, S, R (both in the panel's ownedKnobs).
    juce::String name, keys;
    juce::Colour colour;
    juce::Rectangle<int> box;
    std::vector<Knob*> knobs, envKnobs;

    juce::TextButton playButton;   // playButtons: plays the lane's note
    juce::TextButton mutateButton; // mutateButtons: MUTATE
    juce::TextButton undoButton;   // undoButtons: undo of MUTATE
    juce::TextButton muteButton;   // muteButtons: M
    SoloButton soloButton;         // soloButtons: S
    // muteAttachments, soloAttachments: declared after the buttons they drive, so they go first.
    std::unique_ptr<juce::ButtonParameterAttachment> muteAttachment, soloAttachment;
    std::unique_ptr<Pad> pad;                                      // pads: the X/Y pad
    juce::ComboBox* cornerBoxes[4] = {};                           // corners A..D; owned by the panel's boxes
    juce::ComboBox *motionBox = nullptr, *motionRateBox = nullptr; // motionBoxes, motionRateBoxes; in boxes
    juce::Slider depthSlider;                                      // depthSliders: DEPTH
    std::unique_ptr<juce::SliderParameterAttachment> depthAttachment; // depthAttachments: after its slider
    juce::TextButton recButton;                                       // recButtons: REC
    // presetPrevButtons, presetNextButtons, presetNameButtons, presetSaveButtons: <, >, the name, SAVE.
    juce::TextButton presetPrevButton, presetNextButton, presetNameButton, presetSaveButton;
    Knob* sends[4] = {};                // chorus, tape, delay, reverb; in the panel's ownedKnobs
    std::unique_ptr<EnvCurve> envCurve; // envCurves: the envelope's picture
};
