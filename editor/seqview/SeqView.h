#pragma once

// The step-sequencer editor at the bottom of the panel: one strip of 32 step cells per lane with
// the lane's length, rate, Euclid filler, mute, solo and CLEAR, and below them a strip that edits
// the one selected step. It keeps no pattern of its own: every read is a whole copy
// (copyPattern), every write a closure run under the processor's pattern lock (editPattern).
// A 30 Hz timer repaints the strips so that the playhead follows the processor's current steps.
// Message thread only.

#include "editor/widgets/Stepper.h"
#include "seq/Pattern.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class AyTumboProcessor;

// The colours the view draws with, taken from the theme when the panel builds it.
struct SeqColours
{
    juce::Colour accent, surface, lines, text, dimText;
    std::array<juce::Colour, 5> laneColours; // index = lane
};

class SeqView : public juce::Component, private juce::Timer
{
public:
    // One lane's strip: its name, controls and 32 step cells.
    class Row : public juce::Component
    {
    public:
        Row(SeqView& owner, int lane);
        ~Row() override;

        void mouseDown(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;
        void resized() override;

        // Length and rate boxes (without notification) and the hit count, from a fresh copy.
        void refresh();
        void refresh(const aytumbo::seq::Pattern& pattern);
        // Fills the lane's first `length` steps with `hits` hits turned by `rotation`, then
        // reloads the step editor and repaints this row.
        void applyEuclid(int hits, int rotation);
        // The step cell under a point of this row, or -1.
        int cellAt(juce::Point<float> point) const;
        // Cell i's rectangle as drawn (widths and heights that come out negative are 0).
        juce::Rectangle<float> cellBounds(int i) const;

        SeqView* view;
        int lane;
        juce::Label nameLabel;
        juce::ComboBox lengthBox, rateBox;
        Stepper hits{"hits", false};
        Stepper rot{"rot", true};
        juce::Label euclidLabel;
        juce::TextButton muteButton, soloButton, clearButton;
        std::unique_ptr<juce::ButtonParameterAttachment> muteAttachment, soloAttachment;
        std::atomic<float>* muteValue = nullptr;

        static constexpr int kCellsX = 236; // where the step cells start

    private:
        void buildControls();
        int onHitsChange(int proposed);
        int onRotChange(int proposed);
        void clear();
        void paintCell(juce::Graphics&, const aytumbo::seq::LanePattern&, int i, int current);

        JUCE_DECLARE_NON_COPYABLE(Row)
    };

    SeqView(AyTumboProcessor& processor, SeqColours colours);
    ~SeqView() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Reloads the step editor and repaints the rows, after the pattern was replaced from outside.
    void refresh();
    void selectStep(int lane, int step);
    // Copies the pattern and writes the selected step and every row's boxes into the controls
    // with `loading` set, so that no handler writes the loaded values back.
    void loadEditor();
    // Applies `edit` to the selected step under the pattern lock, then repaints its row.
    void editSelectedStep(const std::function<void(aytumbo::seq::Step&)>& edit);

    AyTumboProcessor& getProcessor() const noexcept { return *processor; }
    const SeqColours& getColours() const noexcept { return colours; }
    Row& row(int lane) const { return *rows[size_t(juce::jlimit(0, 4, lane))]; }
    int getSelectedLane() const noexcept { return selectedLane; }
    int getSelectedStep() const noexcept { return selectedStep; }
    bool isLoading() const noexcept { return loading; }

    static constexpr int kRefreshHz = 30;
    static const char* const helpText;

private:
    void timerCallback() override;
    void buildEditorStrip();
    void setUpSlider(juce::Slider& slider, int minimum, int maximum, std::function<juce::String(int)> text);
    void repaintRows();

    // Declared in this order so that the strip's controls go before the rows.
    AyTumboProcessor* processor;
    SeqColours colours;
    std::array<std::unique_ptr<Row>, 5> rows;
    int selectedLane = 0, selectedStep = 0;

public:
    juce::Label stepLabel;
    juce::ComboBox cornerBox, ratchetBox;
    juce::Slider pitchSlider, velocitySlider, chanceSlider;

private:
    bool loading = false; // set while loadEditor writes into the controls

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SeqView)
};

// The step editor's caption: "STEP  SNARE 5", followed by " (off)" for a step that is off.
juce::String stepCaption(int lane, int step, bool on);
// The step sliders' value texts: "PITCH +3", "VELOCITY 100", "CHANCE 60 %".
juce::String pitchText(int semitones);
juce::String velocityText(int velocity);
juce::String chanceText(int percent);
// The lane's steps 0..length-1 set on: `hits` (clamped to 0..length) spread over the length so
// that step `rotation` is one of them; the other steps and every other field stay.
void euclidFill(aytumbo::seq::LanePattern& lane, int hits, int rotation);
