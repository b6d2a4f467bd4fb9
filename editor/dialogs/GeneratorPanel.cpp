/*
 * Builds the generator pop-up over the kit generator's generatorOptions. Each button and bar
 * writes straight into those options, and refresh() copies them back onto the toggle states and
 * onto UNDO's enabled state. GENERATE and UNDO act on the generator, refresh, and then call
 * onChanged, so the caller finds the panel already current. The free functions turn bar values
 * into the tempo and percent texts and into the stored tempo.
 */
#include "editor/dialogs/GeneratorPanel.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "plugin/AyTumboProcessor.h"
#include "generator/Styles.h"

#include <algorithm>
#include <cmath>

// Example: 120.5 shows "120 BPM" (even neighbour) while generatorTempoValue stores 121, so at an
// exact half the text and the stored tempo differ by one.
juce::String generatorTempoText(double bpm)
{
    return juce::String(juce::int64(std::nearbyint(bpm))) + " BPM"; // halves go to the even neighbour
}

float generatorTempoValue(double bpm)
{
    return float(std::round(bpm)); // halves away from zero
}

juce::String generatorAmountText(double amount)
{
    // Example: 0.375 gives 37.5, shown as "38 %" under the default rounding to the even neighbour;
    // 0.125 gives 12.5, shown as "12 %".
    return juce::String(juce::int64(std::nearbyint(100.0 * amount))) + " %";
}

GeneratorPanel::GeneratorPanel(AyTumboProcessor* p, std::function<void()> changed)
    : processor(p), generator(p->kitGenerator()), onChanged(std::move(changed))
{
    auto& options = generator.generatorOptions;
    const auto& styles = aytumbo::seq::styles();
    // Only as many buttons get a name and a click handler as there are styles, at most twelve; any
    // others stay blank but are still added, laid out and toggled by refresh().
    const int styleCount = std::min(kStyleButtons, int(styles.size()));
    for (int i = 0; i < styleCount; ++i)
    {
        styleButtons[i].setButtonText(aytumbo::seq::styleAt(i).name);
        styleButtons[i].onClick = [this, i] { pickStyle(i); };
    }
    for (int k = 0; k < 4; ++k)
    {
        const int steps = stepValues[k];
        stepButtons[k].setButtonText(juce::String(steps));
        // Each step button captures its own count by value; refresh() then lights the one equal to
        // the chosen steps, and none when steps holds another number.
        stepButtons[k].onClick = [this, steps]
        {
            generator.generatorOptions.steps = steps;
            refresh();
        };
    }

    setupBar(
        tempoSlider, 60.0, 200.0, options.tempo, generatorTempoText,
        [this](double v) { generator.generatorOptions.tempo = generatorTempoValue(v); },
        "The tempo of the new Tumbo. A style brings its own; move it after.");
    struct Amount
    {
        juce::Slider& slider;
        float& option;
        const char* tip;
    };
    const Amount amounts[] = {
        {busySlider, options.busy, "How many hits: few and open, or full."},
        {flyingSlider, options.flying,
         "How much the dots fly around the pads (Motion): still, or every lane moving."},
        {wildSlider, options.wild, "Clean, or strange: odd corners, waves, chances, ratchets, more drive."},
    };
    // The init-capture binds a reference to the float inside generatorOptions itself, not to the
    // Amount entry, so it stays valid after this local array is gone.
    for (const auto& a : amounts)
        setupBar(
            a.slider, 0.0, 1.0, a.option, generatorAmountText,
            [&option = a.option](double v) { option = float(v); }, a.tip);

    // At least one of the two halves always stays on.
    soundsButton.setButtonText("SOUNDS");
    soundsButton.setTooltip("Make new sounds: corners, knobs, levels, sends, effects, GRIND.");
    soundsButton.onClick = [this]
    { toggleHalf(generator.generatorOptions.sounds, generator.generatorOptions.rhythm); };
    rhythmButton.setButtonText("RHYTHM");
    rhythmButton.setTooltip("Make a new rhythm: the patterns, tempo, swing, the dots and their Motion.");
    rhythmButton.onClick = [this]
    { toggleHalf(generator.generatorOptions.rhythm, generator.generatorOptions.sounds); };

    generateButton.setButtonText("GENERATE");
    generateButton.setTooltip("A new Tumbo. Again for another one.");
    // The look draws any button with "hot" set as lit, so GENERATE always shows in the accent
    // colour.
    generateButton.getProperties().set("hot", true);
    generateButton.onClick = [this]
    {
        generator.generate(0); // seed 0: a fresh one each time; problems are only counted
        refresh();
        if (onChanged) onChanged();
    };
    undoButton.setButtonText("UNDO");
    undoButton.setTooltip("Back to the Tumbo before the last GENERATE.");
    undoButton.onClick = [this]
    {
        generator.undoGenerate();
        refresh();
        if (onChanged) onChanged();
    };

    for (auto& b : styleButtons) addAndMakeVisible(b);
    for (auto& b : stepButtons) addAndMakeVisible(b);
    for (auto* s : {&tempoSlider, &busySlider, &flyingSlider, &wildSlider}) addAndMakeVisible(*s);
    for (auto* b : {&soundsButton, &rhythmButton, &generateButton, &undoButton}) addAndMakeVisible(*b);
    refresh();
    setSize(kWidth, kHeight);
}

void GeneratorPanel::setupBar(juce::Slider& slider, double lo, double hi, double value,
                              std::function<juce::String(double)> text, std::function<void(double)> store,
                              const juce::String& tip)
{
    slider.setSliderStyle(juce::Slider::LinearBar);
    slider.setColour(juce::Slider::trackColourId, Palette::accent.withAlpha(0.45f));
    slider.setColour(juce::Slider::backgroundColourId, Palette::surface.brighter(0.08f));
    // The range comes before the value because a slider holds its value to its current range; a
    // step of 0 keeps the bar continuous.
    slider.setRange(lo, hi, 0.0);
    slider.textFromValueFunction = std::move(text);
    slider.setValue(value, juce::dontSendNotification);
    slider.updateText();
    // The handler is attached only after the start value was set without notification, so building
    // a bar writes nothing back into the options.
    slider.onValueChange = [&slider, store = std::move(store)] { store(slider.getValue()); };
    slider.setTooltip(tip);
}

// Example: sounds on, rhythm off. RHYTHM turns rhythm on and nothing else; SOUNDS then turns
// sounds off, which forces rhythm on, so a click never leaves both off.
void GeneratorPanel::toggleHalf(bool& half, bool& otherHalf)
{
    half = !half;
    if (!half) otherHalf = true; // switching one half off leaves the other on
    refresh();
}

void GeneratorPanel::pickStyle(int index)
{
    generator.generatorOptions.style = index;
    // The tempo bar's change handler stores the style's tempo (nothing when it already shows it).
    tempoSlider.setValue(aytumbo::seq::styleAt(index).bpm, juce::sendNotificationSync);
    refresh();
}

void GeneratorPanel::refresh()
{
    const auto& o = generator.generatorOptions;
    for (int i = 0; i < kStyleButtons; ++i)
        styleButtons[i].setToggleState(i == o.style, juce::dontSendNotification);
    for (int k = 0; k < 4; ++k)
        stepButtons[k].setToggleState(o.steps == stepValues[k], juce::dontSendNotification);
    soundsButton.setToggleState(o.sounds, juce::dontSendNotification);
    rhythmButton.setToggleState(o.rhythm, juce::dontSendNotification);
    undoButton.setEnabled(!generator.getGenerateUndoState().isEmpty());
}

void GeneratorPanel::parentHierarchyChanged()
{
    // Once it sits in the call-out box over the panel, it takes the panel's look.
    sendLookAndFeelChange();
}

// The labels mirror resized(): row j sits at y = 152 + 30 j, the low end left of the bar at x 78
// and the high end past its end at 342; the two lines frame the steps and bars.
void GeneratorPanel::paint(juce::Graphics& g)
{
    const auto left = juce::Justification::centredLeft;
    g.setColour(Palette::text);
    g.setFont(uiFont(13.0f, true));
    g.drawText("GENERATOR", juce::Rectangle<int>(8, 4, 120, 20), left, true);
    g.setColour(Palette::dimText);
    g.setFont(uiFont(10.5f));
    g.drawText("a new Tumbo from a few choices", juce::Rectangle<int>(118, 4, 250, 20), left, true);

    g.setFont(uiFont(10.0f, true));
    g.drawText("STEPS", juce::Rectangle<int>(8, 122, 66, 22), left, true);
    const char* lowEnds[4] = {"SLOW", "SPARSE", "STILL", "CLEAN"};
    const char* highEnds[4] = {"FAST", "BUSY", "FLYING", "WILD"};
    for (int j = 0; j < 4; ++j)
    {
        g.drawText(lowEnds[j], juce::Rectangle<int>(8, 152 + 30 * j, 66, 24), left, true);
        g.drawText(highEnds[j], juce::Rectangle<int>(348, 152 + 30 * j, 66, 24), left, true);
    }

    g.setColour(Palette::lines);
    for (const int y : {114, 272}) g.drawHorizontalLine(y, 8.0f, 412.0f);
}

void GeneratorPanel::resized()
{
    // Four buttons per row, 102 pixels apart: button 5 lands in column 1, row 1, at (110, 58);
    // twelve buttons fill three rows ending at y 110, above the line at 114.
    for (int i = 0; i < kStyleButtons; ++i)
        styleButtons[i].setBounds((i % 4) * 102 + 8, (i / 4) * 28 + 30, 98, 24);
    for (int k = 0; k < 4; ++k) stepButtons[k].setBounds(78 + 54 * k, 122, 50, 22);
    int j = 0;
    for (auto* s : {&tempoSlider, &busySlider, &flyingSlider, &wildSlider})
        s->setBounds(78, 152 + 30 * j++, 264, 24);
    soundsButton.setBounds(8, 280, 80, 28);
    rhythmButton.setBounds(92, 280, 80, 28);
    generateButton.setBounds(198, 278, 146, 32);
    undoButton.setBounds(348, 278, 64, 32);
}
