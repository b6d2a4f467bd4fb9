#include "editor/panel/AyTumboPanel.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "editor/panel/PanelTables.h"
#include "editor/platform/Platform.h"
#include "plugin/AyTumboProcessor.h"

namespace
{

const juce::Rectangle<int> fxBox(1486, 60, 278, 720);

void drawSectionBox(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour)
{
    const auto r = box.toFloat();
    g.setColour(Palette::surface);
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(Palette::lines);
    g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 6.0f, 1.0f);
    g.setColour(colour);
    g.fillRoundedRectangle(r.getX() + 6.0f, r.getY(), r.getWidth() - 12.0f, 3.0f, 1.5f);
}

void drawSectionLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour(Palette::dimText);
    g.setFont(uiFont(9.5f, true));
    g.drawText(text, area, juce::Justification::centredLeft, true);
}

void drawRule(juce::Graphics& g, int y, int x0, int x1)
{
    g.setColour(Palette::lines);
    g.drawHorizontalLine(y, float(x0), float(x1));
}

// Panels alive in this process (message thread). A file chooser belongs to the desktop layer, which
// lives as long as the plug-in's code; it is closed when the last panel goes.
int livePanels = 0;

} // namespace

AyTumboPanel::AyTumboPanel(AyTumboProcessor& p) : processor(p)
{
    ++livePanels;
    setLookAndFeel(&look);
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane) buildLaneRow(lane);
    for (const int lane : {0, 1, 4, 2, 3}) buildLaneBody(lane);
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane) buildMotionRow(lane);
    buildEffects();
    buildHeader();
    wireLibraryControls();
    wireActions();

    seqView = std::make_unique<SeqView>(
        processor, SeqColours{Palette::accent, Palette::surface, Palette::lines, Palette::text, Palette::dimText,
                              {laneColours[0], laneColours[1], laneColours[2], laneColours[3], laneColours[4]}});
    addAndMakeVisible(*seqView);
    place(*seqView, {20, 794, 1740, 274});
    sendLookAndFeelChange();

    // The processor may call this from any thread (a host's state load): it only posts a message,
    // which does nothing once the panel is gone.
    processor.setEditorNotify(
        [safe = juce::Component::SafePointer<AyTumboPanel>(this)]
        {
            juce::MessageManager::callAsync(
                [safe]
                {
                    if (auto* panel = safe.getComponent()) panel->refreshFromProcessor();
                });
        });

    refreshFromProcessor();
    refreshCaptions(); // the captions are right from the first paint, not one tick later
    setSize(kWidth, kHeight);
    startTimerHz(kRefreshHz);
}

AyTumboPanel::~AyTumboPanel()
{
    stopTimer();
    processor.setEditorNotify(nullptr);
    // An open menu or combo box list draws with this panel's look; it goes before the look does.
    juce::PopupMenu::dismissAllActiveMenus();
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*>(child)) box->dismiss(); // e.g. the generator's
    setLookAndFeel(nullptr);
    if (--livePanels == 0) editorPlatform().closeChooser();
}

juce::Rectangle<int> AyTumboPanel::laneBox(int lane)
{
    return {16 + 294 * lane, 60, 282, 720};
}

AyTumboPanel::Knob* AyTumboPanel::makeKnob(const juce::String& id)
{
    ownedKnobs.push_back(std::make_unique<Knob>(processor.getParameterTree(), id, knobFillColour(id)));
    auto* knob = ownedKnobs.back().get();
    addAndMakeVisible(*knob);
    knob->sendLookAndFeelChange();
    return knob;
}

juce::ComboBox* AyTumboPanel::makeChoiceBox(const juce::String& id)
{
    auto* box = boxes.add(std::make_unique<juce::ComboBox>(juce::String()));
    auto* param = dynamic_cast<juce::AudioParameterChoice*>(processor.getParameterTree().getParameter(id));
    jassert(param != nullptr); // only choice parameters get a box
    if (param != nullptr)
    {
        box->addItemList(param->choices, 1);
        box->setTooltip(param->getName(40));
    }
    addAndMakeVisible(*box);
    if (param != nullptr) boxAttachments.add(std::make_unique<juce::ComboBoxParameterAttachment>(*param, *box));
    return box;
}

void AyTumboPanel::resized()
{
    // The panel is never anything but 1780 x 1082: every place is fixed.
    for (const auto& p : placed) p.component->setBounds(p.bounds);
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane) laneStrips[lane].box = laneBox(lane);
    nameAsk.setBounds(getLocalBounds());
}

void AyTumboPanel::paint(juce::Graphics& g)
{
    g.fillAll(Palette::background);

    g.setColour(Palette::text);
    g.setFont(uiFont(24.0f, true));
    g.drawText("AY TUMBO", juce::Rectangle<int>(20, 12, 170, 32), juce::Justification::centredLeft, true);
    g.setColour(Palette::dimText);
    g.setFont(uiFont(11.0f));
    g.drawText("KELPO", juce::Rectangle<int>(1710, 12, 54, 32), juce::Justification::centredRight, true);

    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane)
    {
        const auto box = laneStrips[lane].box;
        drawSectionBox(g, box, laneColours[lane]);
        drawSectionLabel(g, "SENDS TO THE EFFECTS", {box.getX() + 8, box.getY() + 542, 200, 12});
        drawSectionLabel(g, "ENVELOPE", {box.getX() + 8, box.getY() + 630, 200, 12});
        for (const int dy : {540, 628}) drawRule(g, box.getY() + dy, box.getX() + 8, box.getRight() - 8);
    }

    drawSectionBox(g, fxBox, Palette::accent);
    g.setColour(Palette::text);
    g.setFont(uiFont(12.5f, true));
    g.drawText("FX  &  MASTER", juce::Rectangle<int>(1496, 68, 200, 18), juce::Justification::centredLeft, true);
    for (int s = 0; s < 5; ++s)
    {
        drawSectionLabel(g, panel::fxSections[s].title, {1496, 94 + 90 * s, 200, 12});
        drawRule(g, 91 + 90 * s, 1494, 1756);
    }

    drawSectionLabel(g, "GROWL", {186, 452, 50, 12});

    g.setColour(Palette::lines);
    g.drawRoundedRectangle(15.5f, 789.5f, 1749.0f, 283.0f, 6.0f, 1.0f);
}

void pickTheme(int index, AyTumboPanel& panel)
{
    const int count = int(getThemes().size());
    index = index < 0 ? 0 : std::min(index, count - 1);
    currentThemeIndex() = index;
    writeThemeFile(index); // a failure only loses the pick for the next run
    if (panel.onLookChanged) panel.onLookChanged();
}
