#pragma once

// The one component that holds the whole user interface, at a fixed logical size of 1780 x 1082
// (the editor scales it). Its colours are taken when it is built; a theme pick asks the editor,
// through onLookChanged, to build a new panel.
//
// Threads: message thread only, except the processor's editorNotify call, which only posts a
// message holding a weak reference to the panel.

#include "editor/look/AyTumboLook.h"
#include "editor/widgets/CornerThumb.h"
#include "editor/dialogs/GeneratorPanel.h"
#include "editor/panel/LaneStrip.h"
#include "editor/widgets/LaneSource.h"
#include "editor/dialogs/NameAsk.h"
#include "editor/seqview/SeqView.h"
#include "editor/look/ThemeDots.h"
#include "editor/widgets/WaveView.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AyTumboProcessor;

class AyTumboPanel : public juce::Component, private juce::Timer
{
public:
    using Knob = ::Knob;
    using GeneratorPanel = ::GeneratorPanel;

    static constexpr int kWidth = 1780, kHeight = 1082;
    static constexpr int kRefreshHz = 30;

    explicit AyTumboPanel(AyTumboProcessor& processor);
    ~AyTumboPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Brings up to date what changes only when the processor reports a change or after one of the
    // panel's own actions (the lanes' undo buttons).
    void refreshFromProcessor();

    // Makes, owns and shows a knob for the parameter; the caller places it.
    Knob* makeKnob(const juce::String& id);
    // Makes, owns and shows a combo box holding the choice parameter's texts (item id = index + 1).
    juce::ComboBox* makeChoiceBox(const juce::String& id);

    // The lane box of lane 0..4 in panel pixels.
    static juce::Rectangle<int> laneBox(int lane);

    std::function<void()> onLookChanged; // set by the editor; called after a theme pick

    // A menu and the handler of its chosen item id (0: dismissed). The handler holds what the
    // menu listed when it was made and does nothing once the panel has gone.
    struct PanelMenu
    {
        juce::PopupMenu menu;
        std::function<void(int)> onResult;
    };
    PanelMenu makeLanePresetMenu(int lane);
    PanelMenu makeKitMenu();

private:
    // ---- preset, bank and kit controls (PanelPresetMenus.cpp, PanelKitMenu.cpp)
    struct LaneMenuState;
    struct KitMenuState;
    void wireLibraryControls();
    void stepLanePreset(int lane, int direction);
    void showLanePresetMenu(int lane);
    void onLanePresetMenuResult(const LaneMenuState& state, int id);
    void askSaveName(int lane); // lane -1: the kit
    juce::File saveTarget(int lane, bool factory, const juce::String& name) const;
    void saveNamed(int lane, bool factory, const juce::String& name);
    void askNewBank(int lane);
    void confirmDelete(const juce::File& file, const juce::String& kind);
    void stepKit(int direction);
    void showKitMenu();
    void onKitMenuResult(const KitMenuState& state, int id);

    void timerCallback() override;
    void refreshCaptions();
    void buildLaneRow(int lane);
    void buildLaneBody(int lane);
    void buildLaneExtras(int lane);
    void buildMotionRow(int lane);
    void buildSendsAndEnvelope(int lane);
    void buildEffects();
    void buildHeader();
    // The lane's pad and its REC button's action; the pads' part of the timer (PanelPads.cpp).
    void buildPad(int lane);
    void connectRec(int lane);
    void refreshPads();
    // A value bar bound to the parameter `id`, its track in `track`.
    std::unique_ptr<juce::SliderParameterAttachment> setupBar(juce::Slider& slider, const char* id,
                                                              juce::Colour track);
    void setupButton(juce::TextButton& button, const juce::String& text, const juce::String& tip,
                     juce::Rectangle<int> bounds);
    void setupLabel(juce::Label& label, float fontHeight, juce::Colour colour, juce::Rectangle<int> bounds);
    void place(juce::Component& c, juce::Rectangle<int> bounds) { placed.push_back({&c, bounds}); }

    // The wave view, the MACHINE corner thumbnails and the lane source choosers (PanelSources.cpp).
    void buildWaveView();
    void buildCornerThumbsAndSources();
    void refreshWaveViews();      // each tick: the wave view, the thumbnails, the source choosers
    void refreshSourceCaptions(); // after a change: the "Yours" and wave-file captions, the wave view
    void openCornerWavePicker(int corner, juce::Component& thumbnail);
    void previewCornerWave(int id); // -1: back to the live wave

    // Lane and header actions (PanelActions.cpp).
    void wireActions();
    void playLane(int lane);
    void mutateLane(int lane);
    void undoLaneMutation(int lane);
    void soloAlone(int lane);
    void chooseSoundFile(bool asWave); // LOAD FILE (MACHINE) when asWave, else LOAD WAV (METAL)
    void loadChosenFile(const juce::File& file, bool asWave);
    void setupHeaderSlider(juce::Slider& slider, std::unique_ptr<juce::SliderParameterAttachment>& slot,
                           const juce::String& id, std::function<juce::String(double)> text,
                           std::function<double(const juce::String&, double)> read);
    std::function<void()> makeGeneratorChanged();
    void openGenerator();
    bool choosingFile = false; // a LOAD chooser is open
    bool soloing = false;      // solo alone is setting the lanes' solos

    AyTumboProcessor& processor;
    AyTumboLook look;
    juce::TooltipWindow tooltipWindow{this, 500};
    std::vector<std::unique_ptr<Knob>> ownedKnobs;
    LaneStrip laneStrips[5]; // index = lane: each lane box's record and controls
    juce::TextButton kitPrevButton, kitNextButton, kitNameButton, saveKitButton, generatorButton;
    std::unique_ptr<ThemeDots> themeDots;
    juce::Label snareHelp, keysLabel;
    Knob *grindKnob = nullptr, *grindToneKnob = nullptr;
    std::array<std::vector<Knob*>, 4> fxKnobs;
    juce::OwnedArray<juce::ComboBox> boxes;
    juce::OwnedArray<juce::ComboBoxParameterAttachment> boxAttachments;
    juce::ComboBox *growlTypeBox = nullptr, *sourceBox = nullptr;
    juce::TextButton loadWavButton;
    juce::Label yoursLabel;
    juce::TextButton resetButton;
    std::unique_ptr<WaveView> waveView;
    std::unique_ptr<LaneSource> laneSources[3];
    std::unique_ptr<CornerThumb> cornerThumbs[4];
    juce::TextButton loadFileButton;
    juce::Label waveFileLabel;
    juce::TextButton transportButton;
    juce::Slider bpmSlider, swingSlider, gateSlider;
    std::unique_ptr<juce::SliderParameterAttachment> bpmAttachment, swingAttachment, gateAttachment;
    std::unique_ptr<SeqView> seqView;
    NameAsk nameAsk; // covers the panel while a name is asked for

    struct Placed
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    std::vector<Placed> placed; // every control's fixed place, set by resized

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AyTumboPanel)
};

// Makes theme `index` (clamped) current, writes it to the theme file and asks the panel to be
// rebuilt. A failed write is ignored: the pick still holds for this process.
void pickTheme(int index, AyTumboPanel& panel);

// The captions the panel's refresh writes: "KIT:  " and the kit's name or "- none -"; the lane's
// bank and " / " (when it has one), then its preset or "- no preset -"; the clock button's word.
juce::String kitCaption(const juce::String& kitName);
juce::String presetCaption(const juce::String& bankName, const juce::String& presetName);
juce::String transportCaption(bool clockRunning, bool playing);
