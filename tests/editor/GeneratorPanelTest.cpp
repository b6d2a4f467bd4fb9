// The generator pop-up: its layout and texts, the options it writes into the processor, GENERATE
// and UNDO.

#include "EditorSupport.h"

#include "editor/dialogs/GeneratorPanel.h"
#include "generator/Styles.h"

namespace
{

// Serialises the processor's whole state the way a host stores it, then parses it back to XML so
// two moments can be compared element by element. A block that does not parse gives null, and
// statesMatch reports that as "no state".
std::unique_ptr<juce::XmlElement> stateXml(AyTumboProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
}

// Equal states: the same elements and texts, numbers equal to a float's precision. A value set
// back from a stored state passes through the parameter's normalised form, which can move it by
// one unit in its last place.
bool sameState(const juce::XmlElement& a, const juce::XmlElement& b, juce::String& where)
{
    where = a.getTagName();
    // A difference in tag, attribute count, child count or body text fails at once, while where
    // still holds only the tag name, so the message points at the element.
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes() ||
        a.getNumChildElements() != b.getNumChildElements() || a.getText() != b.getText())
        return false;
    for (int i = 0; i < a.getNumAttributes(); ++i)
    {
        // Attributes are looked up in b by name, not by position, so b may list them in another
        // order. where is rewritten before each check so that a failure names the element, its id,
        // the attribute and both values.
        const auto name = a.getAttributeName(i);
        const auto x = a.getAttributeValue(i), y = b.getStringAttribute(name);
        where = a.getTagName() + " " + a.getStringAttribute("id") + " " + name + ": " + x + " / " + y;
        // A value counts as a number only when both sides are non-empty and a's text holds nothing
        // but digits, points, minus signs and 'e'. Any other value, such as a kit name, must match
        // character for character.
        const bool numbers = x.containsOnly("0123456789.-e") && x.isNotEmpty() && y.isNotEmpty();
        const double dx = x.getDoubleValue(), dy = y.getDoubleValue();
        // The tolerance is relative, with a floor of 1. For example, 124.0 against 124.00009
        // differs by 9e-5, which is under 1e-6 × 124 = 1.24e-4, so the two pass as equal. Near
        // zero the bound is 1e-6 absolute. A name that b lacks fails whatever a's value is.
        if (!b.hasAttribute(name) ||
            (numbers ? std::abs(dx - dy) > 1e-6 * std::max(1.0, std::abs(dx)) : x != y))
            return false;
    }
    // Child counts were already checked equal, so b's child i exists. The recursion overwrites
    // where, so a failure reports the deepest differing point.
    for (int i = 0; i < a.getNumChildElements(); ++i)
        if (!sameState(*a.getChildElement(i), *b.getChildElement(i), where)) return false;
    return true;
}

::testing::AssertionResult statesMatch(const std::unique_ptr<juce::XmlElement>& a,
                                       const std::unique_ptr<juce::XmlElement>& b)
{
    // Returning an AssertionResult lets both EXPECT_TRUE and EXPECT_FALSE print where the states
    // part.
    if (a == nullptr || b == nullptr) return ::testing::AssertionFailure() << "no state";
    juce::String where;
    if (sameState(*a, *b, where)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differ at " << where;
}

// JUCE's triggerClick posts the click as a message, so the waiting messages are run before the
// test looks at what the click changed.
void click(juce::Button& button)
{
    button.triggerClick();
    runPendingMessages();
}

// The processor is declared before the pop-up, so it is built before the panel that takes its
// address and destroyed after it.
class GeneratorPopup : public ThemeFixture
{
protected:
    AyTumboProcessor processor;
    int changes = 0;
    // changes counts calls of the pop-up's callback. The undo test expects one call for each
    // GENERATE and one for each UNDO.
    GeneratorPanel popup{&processor, [this] { ++changes; }};
};

} // namespace

TEST_F(GeneratorPopup, LaysOutItsControlsAndNamesTheStyles)
{
    EXPECT_EQ(popup.getWidth(), 420);
    EXPECT_EQ(popup.getHeight(), 318);
    const auto& styles = aytumbo::seq::styles();
    ASSERT_EQ(styles.size(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        // The styles sit in a grid of four columns and three rows, at 102 px across and 28 px
        // down. For example, button 5 is column 1, row 1, at (110, 58), 98 × 24.
        EXPECT_EQ(popup.styleButtons[i].getBounds(),
                  juce::Rectangle<int>((i % 4) * 102 + 8, (i / 4) * 28 + 30, 98, 24));
        EXPECT_EQ(popup.styleButtons[i].getButtonText(), styles[size_t(i)].name);
    }
    const char* steps[] = {"8", "16", "24", "32"};
    for (int k = 0; k < 4; ++k)
    {
        // The step buttons form one row at y 122, 54 px apart. For example, "24" (k = 2) starts at
        // x 186.
        EXPECT_EQ(popup.stepButtons[k].getBounds(), juce::Rectangle<int>(78 + 54 * k, 122, 50, 22));
        EXPECT_EQ(popup.stepButtons[k].getButtonText(), steps[k]);
    }
    int j = 0;
    for (auto* s : {&popup.tempoSlider, &popup.busySlider, &popup.flyingSlider, &popup.wildSlider})
    {
        // j++ inside the expression moves each slider 30 px down: tempo at y 152, busy at 182,
        // flying at 212 and wild at 242.
        EXPECT_EQ(s->getBounds(), juce::Rectangle<int>(78, 152 + 30 * j++, 264, 24));
        EXPECT_EQ(s->getSliderStyle(), juce::Slider::LinearBar);
    }
    EXPECT_EQ(popup.soundsButton.getBounds(), juce::Rectangle<int>(8, 280, 80, 28));
    EXPECT_EQ(popup.rhythmButton.getBounds(), juce::Rectangle<int>(92, 280, 80, 28));
    EXPECT_EQ(popup.generateButton.getBounds(), juce::Rectangle<int>(198, 278, 146, 32));
    EXPECT_EQ(popup.undoButton.getBounds(), juce::Rectangle<int>(348, 278, 64, 32));
    EXPECT_EQ(popup.generateButton.getButtonText(), "GENERATE");
    EXPECT_TRUE(bool(popup.generateButton.getProperties()["hot"]));
    EXPECT_EQ(popup.tempoSlider.getTooltip(),
              "The tempo of the new Tumbo. A style brings its own; move it after.");

    // The two rules, on the call-out box's own background (the pop-up paints none).
    const auto image = paintOf(popup);
    // The style grid ends at 30 + 2 × 28 + 24 = 110 and the step row starts at 122. The sliders
    // end at 242 + 24 = 266 and the buttons start at 278. Rows 114 and 272 fall in those gaps,
    // where the rules are drawn.
    for (const int y : {114, 272}) EXPECT_TRUE(near(image.getPixelAt(200, y), Palette::lines)) << y;
}

TEST_F(GeneratorPopup, ShowsAndWritesTheProcessorsOptions)
{
    auto& options = processor.kitGenerator().generatorOptions;
    // Before any click the toggles mirror the options already in the processor. Step button 3 is
    // "32", so the default is 32 steps.
    EXPECT_TRUE(popup.styleButtons[options.style].getToggleState());
    EXPECT_TRUE(popup.stepButtons[3].getToggleState()); // 32 steps
    EXPECT_DOUBLE_EQ(popup.busySlider.getValue(), options.busy);

    // Styles are found by their button text, not by index, so the test does not depend on the
    // order of styles().
    int house = -1, techno = -1;
    for (int i = 0; i < 12; ++i)
    {
        if (popup.styleButtons[i].getButtonText() == "House") house = i;
        if (popup.styleButtons[i].getButtonText() == "Techno") techno = i;
    }
    ASSERT_GE(house, 0);
    ASSERT_GE(techno, 0);
    // Choosing a style writes its tempo too: House gives 124 in the options and on the bar. Only
    // the chosen style's button stays on.
    click(popup.styleButtons[house]);
    EXPECT_EQ(options.style, house);
    EXPECT_FLOAT_EQ(options.tempo, 124.0f);
    EXPECT_EQ(popup.tempoSlider.getTextFromValue(popup.tempoSlider.getValue()), "124 BPM");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(popup.styleButtons[i].getToggleState(), i == house);
    click(popup.styleButtons[techno]);
    EXPECT_FLOAT_EQ(options.tempo, 130.0f);

    // The bar shows halves to the even neighbour and stores them away from zero.
    popup.tempoSlider.setValue(127.6, juce::sendNotificationSync);
    EXPECT_EQ(popup.tempoSlider.getTextFromValue(127.6), "128 BPM");
    EXPECT_FLOAT_EQ(options.tempo, 128.0f);
    // At an exact half the text and the stored tempo differ by one: 126.5 reads "126" because 126
    // is even, but it is stored as 127.
    popup.tempoSlider.setValue(126.5, juce::sendNotificationSync);
    EXPECT_EQ(popup.tempoSlider.getTextFromValue(126.5), "126 BPM");
    EXPECT_FLOAT_EQ(options.tempo, 127.0f);

    // The step buttons act as one radio group: choosing "16" writes 16 and switches the other
    // three off.
    click(popup.stepButtons[1]);
    EXPECT_EQ(options.steps, 16);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(popup.stepButtons[k].getToggleState(), k == 1);

    const std::pair<juce::Slider*, float*> amounts[] = {{&popup.busySlider, &options.busy},
                                                        {&popup.flyingSlider, &options.flying},
                                                        {&popup.wildSlider, &options.wild}};
    // Each amount bar writes its own float in the options unchanged, and shows it as a percentage:
    // 0.25 reads "25 %".
    for (const auto& [slider, option] : amounts)
    {
        slider->setValue(0.25, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(*option, 0.25f);
        EXPECT_EQ(slider->getTextFromValue(0.25), "25 %");
    }
}

TEST_F(GeneratorPopup, SoundsAndRhythmNeverBothOff)
{
    struct Case
    {
        bool sounds, rhythm, clickSounds;
        bool expectSounds, expectRhythm;
    };
    // Each row gives the starting sounds and rhythm, which button is clicked, and the expected
    // result. Turning off the only option that is on switches the other one on. For example, in
    // row 1 SOUNDS is on and RHYTHM off; clicking SOUNDS leaves SOUNDS off and RHYTHM on.
    const Case cases[] = {
        {true, false, true, false, true}, {false, true, false, true, false}, {true, true, true, false, true},
        {true, true, false, true, false}, {false, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        // The options are written straight into the processor, not through the pop-up, and the
        // click must still bring both buttons' toggles in line.
        processor.kitGenerator().generatorOptions.sounds = c.sounds;
        processor.kitGenerator().generatorOptions.rhythm = c.rhythm;
        click(c.clickSounds ? popup.soundsButton : popup.rhythmButton);
        EXPECT_EQ(processor.kitGenerator().generatorOptions.sounds, c.expectSounds);
        EXPECT_EQ(processor.kitGenerator().generatorOptions.rhythm, c.expectRhythm);
        EXPECT_EQ(popup.soundsButton.getToggleState(), c.expectSounds);
        EXPECT_EQ(popup.rhythmButton.getToggleState(), c.expectRhythm);
    }
}

TEST_F(GeneratorPopup, UndoTakesTheStateBackToBeforeGenerate)
{
    // UNDO starts disabled because there is no GENERATE to take back.
    EXPECT_FALSE(popup.undoButton.isEnabled());
    const auto before = stateXml(processor);
    click(popup.generateButton);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(popup.undoButton.isEnabled());
    EXPECT_FALSE(statesMatch(stateXml(processor), before));
    // GENERATE names the new kit with the "Generated " prefix, and that name is part of the state
    // compared above.
    EXPECT_TRUE(processor.currentKitName().startsWith("Generated "));

    click(popup.undoButton);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(popup.undoButton.isEnabled());
    // The restored state only has to match within sameState's tolerance, since values pass back
    // through the parameters' normalised form.
    EXPECT_TRUE(statesMatch(stateXml(processor), before));

    // Two GENERATEs and one UNDO: the state after the first.
    click(popup.generateButton);
    const auto first = stateXml(processor);
    click(popup.generateButton);
    // One UNDO after two GENERATEs lands on the state between them, not on the state from before
    // the first.
    EXPECT_FALSE(statesMatch(stateXml(processor), first));
    click(popup.undoButton);
    EXPECT_TRUE(statesMatch(stateXml(processor), first));
}
