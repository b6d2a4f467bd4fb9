/*
 * Lets a lane (BODY, SNARE or HIHAT) switch its sound between its own synth, a built-in wave and a
 * loaded sample, and previews the result in a box right of kBoxX. The three source buttons and
 * clicks in the box write the lane's prefixed parameters through setParam; the sample calls go
 * through the processor's laneSamples(). refresh() caches the source, wave, sample name, sample
 * generation and hovered wave, and rebuilds the buttons, caption and preview data only when one of
 * them changed. paint() then draws from those cached values, and the wave picker feeds hoverWave
 * back through its hover callback.
 */
#include "editor/widgets/LaneSource.h"

#include "editor/look/AyTumboLook.h"
#include "editor/look/Fonts.h"
#include "editor/look/KeyboardIcon.h"
#include "editor/look/Palette.h"
#include "editor/panel/ParamRead.h"
#include "editor/platform/Platform.h"
#include "editor/widgets/WavePicker.h"
#include "editor/widgets/WaveThumb.h"
#include "engine/machine/MachineHit.h"
#include "library/samples/SoundFileNames.h"
#include "plugin/AyTumboProcessor.h"
#include "plugin/ChoiceLists.h"

namespace
{
enum Source
{
    kSynth = 0,
    kWave = 1,
    kSample = 2
};

const char* const kSourceTexts[3] = {"SYNTH", "WAVE", "SAMPLE"};
const char* const kSourceTips[3] = {
    "The lane's own synth (as it is).",
    "The lane's oscillator plays a built-in wave: click the box to see them all.",
    "The lane plays a sound file as it is (Tune, Decay / Length, Tone, Drive still work): LOAD."};

juce::Rectangle<float> nonNegative(float x, float y, float w, float h)
{
    return {x, y, std::max(w, 0.0f), std::max(h, 0.0f)};
}
} // namespace

juce::String laneSourceCaption(int source, int wave, const juce::String& sampleName)
{
    // The wave parameter counts from 0, so the first family's index is added to reach its material
    // name.
    if (source == kWave) return machineMaterialNames()[wave + aytumbo::kMachineFirstFamily] + "  (click the box)";
    if (source == kSample) return sampleName.isNotEmpty() ? sampleName : juce::String("No sample yet");
    return "The lane's own sound";
}

LaneSource::LaneSource(juce::Component& owner, AyTumboProcessor& p, int laneIndex)
    : panel(&owner), processor(&p), lane(laneIndex)
{
    // Clamps the lane to 0..4 so that any lane index indexes laneColours.
    const auto colour = laneColours[juce::jlimit(0, 4, lane)];
    for (int i = 0; i < 3; ++i)
    {
        auto& b = sourceButtons[i];
        b.setButtonText(kSourceTexts[i]);
        b.setTooltip(kSourceTips[i]);
        b.getProperties().set("tint", colourProperty(colour));
        b.onClick = [this, i]
        {
            setParam("source", float(i));
            // Choosing Sample while the lane has no sample opens the chooser at once, so the lane
            // does not sit on an empty source.
            if (i == kSample && processor->laneSamples().laneSampleName(lane).isEmpty()) chooseSample();
        };
        addAndMakeVisible(b);
    }
    loadButton.setTooltip("Load a sound file (WAV / AIFF): up to 4 s from where it starts, kept in the project.");
    loadButton.onClick = [this] { chooseSample(); };
    // The button is added hidden; refresh shows it only while the source is Sample.
    addChildComponent(loadButton);

    caption.setFont(uiFont(10.5f));
    caption.setColour(juce::Label::textColourId, colour.brighter(0.3f));
    caption.setMinimumHorizontalScale(0.6f);
    addAndMakeVisible(caption);
    // Forced so the buttons, caption and preview are filled even if the parameters happen to match
    // the cached starting values.
    refresh(true);
}

LaneSource::~LaneSource() = default;

juce::String LaneSource::paramId(const juce::String& name) const
{
    // Lanes other than kBody and kSnare all get "h_"; for example, kSnare with "wave" gives
    // "s_wave".
    const char* prefix = lane == aytumbo::kBody ? "b_" : lane == aytumbo::kSnare ? "s_" : "h_";
    return prefix + name;
}

juce::Rectangle<int> LaneSource::boxArea() const
{
    return {kBoxX, 0, std::max(getWidth() - kBoxX, 0), getHeight()};
}

void LaneSource::setParam(const juce::String& name, float value)
{
    processor->setParam(paramId(name), value);
}

int LaneSource::sourceChoice()
{
    return rawParamInt(processor->getParameterTree(), paramId("source"));
}

void LaneSource::refresh(bool force)
{
    const int s = sourceChoice();
    const int w = rawParamInt(processor->getParameterTree(), paramId("wave"));
    const auto n = processor->laneSamples().laneSampleName(lane);
    const uint32_t sample = processor->laneSamples().laneSampleGeneration(lane);
    // The panel's timer calls this on every tick, so with nothing changed it returns before any
    // relayout or repaint.
    if (!force && s == lastSource && w == lastWave && n == lastName && sample == lastSample && hoverWave == shownHover)
        return;
    lastSource = s;
    lastWave = w;
    lastName = n;
    lastSample = sample;
    shownHover = hoverWave;

    for (int i = 0; i < 3; ++i) sourceButtons[i].setToggleState(s == i, juce::dontSendNotification);
    loadButton.setVisible(s == kSample);
    // The caption's width depends on whether LOAD is visible, so the layout must be redone after
    // loadButton.setVisible.
    resized();
    caption.setText(laneSourceCaption(s, w, n), juce::dontSendNotification);
    frame = processor->laneSamples().laneWaveFrame(lane);
    overview = processor->laneSamples().laneSampleOverview(lane, kOverviewBuckets);
    repaint();
}

void LaneSource::resized()
{
    // The buttons sit at x 0, 52 and 104, each 50 wide with 2 px gaps, ending at 154, which is
    // left of the box at kBoxX.
    for (int i = 0; i < 3; ++i) sourceButtons[i].setBounds(i * 52, 2, 50, 22);
    // The caption is 104 wide when it shares the row with LOAD at x 106, and 156 wide when it
    // takes the whole row.
    caption.setBounds(0, 26, loadButton.isVisible() ? 104 : 156, 20);
    loadButton.setBounds(106, 26, 50, 20);
}

void LaneSource::chooseSample()
{
    editorPlatform().chooseFile(
        "A sample for " + AyTumboProcessor::laneName(lane), juce::File(), aytumbo::soundFileChooserPatterns(),
        false,
        [safe = juce::Component::SafePointer<LaneSource>(this)](const juce::File& file)
        {
            // The chooser's answer may come after this component is gone; the SafePointer is then
            // null, and the answer is dropped.
            if (auto* self = safe.getComponent()) self->sampleChosen(file);
        });
}

void LaneSource::sampleChosen(const juce::File& file)
{
    // A file that does not exist, such as a cancelled choice, is passed over without a message;
    // only a failed load raises the alert.
    if (file.existsAsFile() && !processor->laneSamples().loadLaneSample(lane, file))
        editorPlatform().showAlert(kAlertTitle, "Could not load " + file.getFileName() + ".");
    // Always refreshes, because a new sample under the same name still changes the generation, the
    // overview and the caption.
    refresh(true);
}

void LaneSource::openWavePicker()
{
    // Both the first family and the offset are kMachineFirstFamily, so the picker's first cell
    // writes wave 0.
    auto picker = std::make_unique<WavePicker>(
        *processor, paramId("wave"), aytumbo::kMachineFirstFamily, aytumbo::kMachineFirstFamily, kPickerFrame,
        AyTumboProcessor::laneName(lane) + "  wave",
        [safe = juce::Component::SafePointer<LaneSource>(this)](int id)
        {
            if (auto* self = safe.getComponent())
            {
                // Setting hoverWave makes the next refresh see it differ from shownHover, and the
                // repaint shows the hovered family at once.
                self->hoverWave = id;
                self->repaint();
            }
        });
    // The call-out's parent is the panel, so the box area is converted from this component's
    // coordinates into the panel's.
    juce::CallOutBox::launchAsynchronously(std::move(picker), panel->getLocalArea(this, boxArea()), panel);
}

void LaneSource::setHover(bool over)
{
    if (hover == over) return;
    hover = over;
    repaint();
}

void LaneSource::mouseMove(const juce::MouseEvent& e)
{
    setHover(boxArea().contains(e.getPosition()));
}

void LaneSource::mouseExit(const juce::MouseEvent&)
{
    setHover(false);
}

void LaneSource::mouseUp(const juce::MouseEvent& e)
{
    // Drags and releases outside the preview box do nothing.
    if (e.mouseWasDraggedSinceMouseDown() || !boxArea().contains(e.getPosition())) return;
    const int s = sourceChoice();
    if (s == kSample)
    {
        chooseSample();
        return;
    }
    // A click on the box while on Synth switches the lane to Wave before the picker opens.
    if (s == kSynth) setParam("source", float(kWave));
    openWavePicker();
}

juce::Point<float> LaneSource::boxSize() const
{
    // The height leaves 2 px because the box is drawn from y 1.
    return {float(std::max(getWidth() - kBoxX, 0)), float(std::max(getHeight() - 2, 0))};
}

void LaneSource::paint(juce::Graphics& g)
{
    const auto box = boxSize();
    g.setColour(juce::Colours::black.withAlpha(hover ? 0.22f : 0.35f));
    g.fillRoundedRectangle(nonNegative(float(kBoxX), 1.0f, box.x, box.y), 4.0f);
    paintPreview(g);
}

void LaneSource::paintPreview(juce::Graphics& g)
{
    const float bw = boxSize().x, bh = boxSize().y;
    // The inner area starts 6 px into the box (kBoxX 160 + 6) and is inset on every side.
    const auto inner = nonNegative(166.0f, 6.0f, bw - 12.0f, bh - 10.0f);
    const auto pc = laneColours[juce::jlimit(0, 4, lane)].brighter(0.3f);
    // A family hovered in an open picker takes precedence over the lane's own source; hoverWave is
    // -1 when none is hovered.
    if (hoverWave >= aytumbo::kMachineFirstFamily) // a family hovered in the open picker
    {
        int count = 0;
        auto frames = processor->materialFrames(hoverWave, count);
        // The frames come packed kThumbFrameLength floats each; the earlier frames are dropped so
        // that the thumb shows the same frame as the picker's cell.
        if (count > kPickerFrame)
            frames.erase(frames.begin(), frames.begin() + ptrdiff_t(kPickerFrame) * kThumbFrameLength);
        drawWaveThumb(g, inner, hoverWave, frames, count > kPickerFrame ? 1 : 0, pc);
        g.setColour(Palette::text);
        g.setFont(uiFont(10.0f, true));
        g.drawText(machineMaterialNames()[hoverWave], nonNegative(165.0f, 3.0f, bw - 10.0f, bh - 4.0f),
                   juce::Justification::topRight, true);
        return;
    }
    // This uses the source cached by refresh, so the preview always agrees with the caption. A
    // Wave source with no frame draws nothing.
    if (lastSource == kWave && !frame.empty())
        drawWaveThumb(g, inner, lastWave + aytumbo::kMachineFirstFamily, frame, 1, pc);
    else if (lastSource == kSample && !overview.empty())
    {
        // Each overview bucket is a bar centred at y half + 5. For example, with bh 50, half is
        // 21; a peak of 1 spans y 5 to 47, and a peak of 0.5 spans y 15.5 to 36.5.
        const float iw = std::max(bw - 10.0f, 0.0f), half = std::max(bh - 8.0f, 0.0f) * 0.5f;
        const float n = float(overview.size());
        g.setColour(pc);
        for (size_t i = 0; i < overview.size(); ++i)
        {
            const float p = juce::jlimit(0.0f, 1.0f, overview[i]);
            // Bars are at least 1 px wide, so a narrow box with many buckets still shows each one.
            g.fillRect(nonNegative(165.0f + float(i) * iw / n, half + 5.0f - half * p,
                                   std::max(iw / n - 0.5f, 1.0f), 2.0f * half * p));
        }
    }
    else if (lastSource == kSynth)
        drawKeyboardIcon(g, inner, pc);
    else if (lastSource == kSample)
    {
        // A Sample source with no overview yet shows a hint in place of bars.
        g.setColour(Palette::dimText);
        g.setFont(uiFont(10.5f));
        g.drawFittedText("Click: load a sample", nonNegative(164.0f, 5.0f, bw - 8.0f, bh - 8.0f).toNearestInt(),
                         juce::Justification::centred, 2);
    }
}
