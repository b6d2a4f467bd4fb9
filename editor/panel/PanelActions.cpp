// What the lane buttons and the header's actions do: play a lane, MUTATE and its undo, solo
// alone, the METAL and MACHINE loading buttons, RESET, the clock, the header bars and the
// GENERATOR pop-up. Message thread only; each handler calls the processor directly.

#include "editor/panel/AyTumboPanel.h"

#include "editor/look/Palette.h"
#include "editor/panel/BarTexts.h"
#include "editor/platform/Platform.h"
#include "library/samples/SoundFileNames.h"
#include "plugin/AyTumboProcessor.h"
#include "seq/StepScheduler.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPlayChannel = 1;        // channel 1 plays a lane at its dot
constexpr float kPlayVelocity = 0.85f; // MIDI velocity 108
constexpr int kPlayMilliseconds = 220;
constexpr float kMutateAmount = 0.6f, kMutateLittle = 0.2f; // plain click, Shift-click

// Releases a played note at `dueMs` (Time::getMillisecondCounterHiRes). JUCE's timer thread
// counts a new timer from its own last pass, which a busy message thread holds back: a timer
// started then can fire up to a few hundred milliseconds early. So the release looks at the clock
// and waits again for what is left. The note is released even when the editor has closed
// meanwhile; if the host has deleted the instrument by then, there is nothing left to release.
void releaseAt(juce::WeakReference<AyTumboProcessor> weak, int note, double dueMs)
{
    const int left = int(std::ceil(dueMs - juce::Time::getMillisecondCounterHiRes()));
    juce::Timer::callAfterDelay(std::max(1, left),
                                [weak, note, dueMs]
                                {
                                    if (juce::Time::getMillisecondCounterHiRes() < dueMs)
                                        releaseAt(weak, note, dueMs);
                                    else if (auto* p = weak.get())
                                        p->getKeyboardState().noteOff(kPlayChannel, note, 0.0f);
                                });
}

// Makes a bar read typed text with `read`, given its value. Set after the bar's parameter
// attachment, which installs the parameter's own reader: the bars show texts of the panel's own.
void readTypedBarText(juce::Slider& slider, std::function<double(const juce::String&, double)> read)
{
    slider.valueFromTextFunction = [&slider, read = std::move(read)](const juce::String& text)
    { return read(text, slider.getValue()); };
}
} // namespace

void AyTumboPanel::wireActions()
{
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane)
    {
        auto& strip = laneStrips[lane];
        strip.playButton.onClick = [this, lane] { playLane(lane); };
        strip.mutateButton.onClick = [this, lane] { mutateLane(lane); };
        strip.undoButton.onClick = [this, lane] { undoLaneMutation(lane); };
        strip.soloButton.onClick = [this, lane] { soloAlone(lane); };
        strip.depthSlider.textFromValueFunction = depthBarText;
        readTypedBarText(strip.depthSlider, depthBarValue);
        strip.depthSlider.updateText();
    }
    loadWavButton.onClick = [this] { chooseSoundFile(false); };
    loadFileButton.onClick = [this] { chooseSoundFile(true); };
    resetButton.onClick = [this]
    {
        processor.metalSound().resetYours();
        refreshFromProcessor();
    };
    transportButton.onClick = [this] { processor.setClockRunning(!processor.isClockRunning()); };
    generatorButton.onClick = [this] { openGenerator(); };
}

void AyTumboPanel::playLane(int lane)
{
    auto& keys = processor.getKeyboardState();
    const int note = aytumbo::seq::kBaseNote[lane]; // the note a step with pitch 0 plays
    keys.noteOn(kPlayChannel, note, kPlayVelocity);
    releaseAt(&processor, note, juce::Time::getMillisecondCounterHiRes() + kPlayMilliseconds);
}

void AyTumboPanel::mutateLane(int lane)
{
    const bool little = juce::ModifierKeys::currentModifiers.isShiftDown();
    processor.randomizeLane(lane, little ? kMutateLittle : kMutateAmount);
    refreshFromProcessor();
}

void AyTumboPanel::undoLaneMutation(int lane)
{
    processor.library().undoLane(lane); // an empty history does nothing (the button is disabled then)
    refreshFromProcessor();
}

void AyTumboPanel::soloAlone(int lane)
{
    // Each solo set below comes back here through its button's attachment, and only the user's
    // own Alt-click acts: otherwise every set would start the whole round again.
    if (soloing || !laneStrips[lane].soloButton.userClick() ||
        !juce::ModifierKeys::currentModifiers.isAltDown())
        return;
    const juce::ScopedValueSetter<bool> guard(soloing, true);
    for (int i = 0; i < aytumbo::kNumLanes; ++i)
        processor.setParam(aytumbo::kLaneIds[i].solo, i == lane ? 1.0f : 0.0f);
}

void AyTumboPanel::chooseSoundFile(bool asWave)
{
    if (choosingFile) return; // one chooser at a time: a second LOAD while one is open is ignored
    choosingFile = true;
    const juce::String title = asWave ? "A sound file as the oscillator's wave" : "Load a sound";
    // The chooser belongs to the desktop layer and may answer after the panel has gone.
    editorPlatform().chooseFile(
        title, juce::File(), aytumbo::soundFileChooserPatterns(), false,
        [safe = juce::Component::SafePointer<AyTumboPanel>(this), asWave](const juce::File& file)
        {
            if (auto* panel = safe.getComponent()) panel->loadChosenFile(file, asWave);
        });
}

void AyTumboPanel::loadChosenFile(const juce::File& file, bool asWave)
{
    choosingFile = false;
    if (file.existsAsFile() &&
        !(asWave ? processor.loadWaveFile(file) : processor.metalSound().loadSoundFile(file)))
        editorPlatform().showAlert(kAlertTitle,
                                   (asWave ? "Could not make a wave from " : "Could not read a sound from ") +
                                       file.getFileName() + ".");
    refreshFromProcessor(); // also after a cancel
}

void AyTumboPanel::setupHeaderSlider(juce::Slider& slider,
                                     std::unique_ptr<juce::SliderParameterAttachment>& slot,
                                     const juce::String& id, std::function<juce::String(double)> text,
                                     std::function<double(const juce::String&, double)> read)
{
    slot.reset();
    slot = setupBar(slider, id.toRawUTF8(), Palette::accent);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 0, 0); // a bar writes its value over itself
    slider.textFromValueFunction = std::move(text);
    readTypedBarText(slider, std::move(read));
    slider.updateText();
}

std::function<void()> AyTumboPanel::makeGeneratorChanged()
{
    return [safe = juce::Component::SafePointer<AyTumboPanel>(this)]
    {
        if (auto* panel = safe.getComponent()) panel->refreshFromProcessor();
    };
}

void AyTumboPanel::openGenerator()
{
    juce::CallOutBox::launchAsynchronously(
        std::make_unique<GeneratorPanel>(&processor, makeGeneratorChanged()), generatorButton.getBounds(),
        this);
}
