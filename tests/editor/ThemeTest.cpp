// The theme file, the theme pick, and the theme dots: hit areas, tooltips, clicks and colours.

#include "EditorSupport.h"

#include "common/FifoGuard.h"

namespace
{

// Writes exactly the given text into the theme file, creating its folder first. The two false
// arguments keep out any byte-order mark, so each case controls every byte that is read back.
void writeRaw(const juce::String& text)
{
    auto file = getThemeFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr));
}

// A plain mouse event on the dots at fractional coordinates, with no modifiers, one click and no
// drag, so the cases can probe the edges between dots such as x 24.4 and 99.5.
juce::MouseEvent mouseAt(ThemeDots& dots, float x, float y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, {x, y}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dots, &dots, now, {x, y}, now, 1,
                            false);
}

} // namespace

using EditorThemes = ThemeFixture;

// The file names a theme only when its trimmed text matches a name exactly, case included.
// Surrounding spaces, tabs and line ends are dropped, but a prefix, an extra word, a lower-case
// name or bytes that are not UTF-8 all fall back to theme 0.
TEST_F(EditorThemes, FileNamesATheme)
{
    struct Case
    {
        const char* content; // nullptr: no file
        int index;
    } cases[] = {
        {nullptr, 0},      {"", 0},           {"Steel", 2},         {"Steel\n", 2},  {"  Forge \r\n", 1},
        {"\tConcrete", 3}, {"steel", 0},      {"Stee", 0},          {"Steel x", 0},  {"Graphite", 0},
        {"\xff\xfe", 0},
    };
    for (const auto& c : cases)
    {
        // Deleted before every case, so the null case sees no file and no earlier content lingers.
        getThemeFile().deleteFile();
        if (c.content != nullptr) writeRaw(juce::String::fromUTF8(c.content));
        EXPECT_EQ(readThemeFile(), c.index) << (c.content != nullptr ? c.content : "(no file)");
    }
    // A file too large to be a theme name is not read at all.
    writeRaw("Steel" + juce::String::repeatedString(" ", int(kMaxThemeFileBytes)));
    EXPECT_EQ(readThemeFile(), 0);
    // Five bytes of name plus kMaxThemeFileBytes - 5 spaces is exactly the limit, and that file is
    // still read. The one above is five bytes over and is not, so the limit is inclusive.
    writeRaw("Steel" + juce::String::repeatedString(" ", int(kMaxThemeFileBytes) - 5));
    EXPECT_EQ(readThemeFile(), 2);
    // A folder where the file should be.
    getThemeFile().deleteFile();
    ASSERT_TRUE(getThemeFile().createDirectory().wasOk());
    EXPECT_EQ(readThemeFile(), 0);
}

TEST_F(EditorThemes, EditorOpensWithAFifoForTheThemeFile)
{
    // Opening a FIFO for reading waits for a writer: the theme file must never be opened.
    ASSERT_TRUE(fifotest::makeFifo(getThemeFile()));
    // Starts at -1, so the check below proves the read ran to its end and chose theme 0.
    int index = -1;
    EXPECT_TRUE(fifotest::answersAtOnce(getThemeFile(), [&] { index = readThemeFile(); }));
    EXPECT_EQ(index, 0);

    AyTumboProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // Creating the editor reads the theme as well, so it too must return while the FIFO has no
    // writer.
    const auto open = [&] { editor.reset(processor.createEditorIfNeeded()); };
    EXPECT_TRUE(fifotest::answersAtOnce(getThemeFile(), open));
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->getWidth(), 0);
    editor.reset();
    getThemeFile().deleteFile();
}

TEST_F(EditorThemes, PickWritesTheNameAloneAndAsksForARebuild)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    int rebuilds = 0;
    panel.onLookChanged = [&] { ++rebuilds; };

    struct Case
    {
        int asked, picked;
        const char* bytes;
    } cases[] = {{2, 2, "Steel"}, {-3, 0, "Graphite"}, {9, 3, "Concrete"}, {1, 1, "Forge"}};
    for (const auto& c : cases)
    {
        const int before = rebuilds;
        pickTheme(c.asked, panel);
        EXPECT_EQ(currentThemeIndex(), c.picked);
        juce::MemoryBlock bytes;
        ASSERT_TRUE(getThemeFile().loadFileAsData(bytes));
        EXPECT_EQ(bytes.toString(), c.bytes); // no byte-order mark, no line end
        // The size check proves the file holds the name's bytes and nothing more.
        EXPECT_EQ(bytes.getSize(), std::strlen(c.bytes));
        EXPECT_EQ(readThemeFile(), c.picked);
        EXPECT_EQ(rebuilds, before + 1);
    }
    // Written through a temporary file and a rename: no temporary file is left beside it.
    const auto left = getThemeFile().getParentDirectory().findChildFiles(juce::File::findFiles, false, "*");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0], getThemeFile());
}

TEST_F(EditorThemes, PickThatCannotBeWrittenStillApplies)
{
    // A folder where the file should be: the write fails and changes nothing.
    AyTumboProcessor processor;
    // A file inside the folder lets the test prove that the failed write neither removed nor
    // replaced the folder.
    const auto inside = getThemeFile().getChildFile("keep.txt");
    ASSERT_TRUE(getThemeFile().createDirectory().wasOk());
    ASSERT_TRUE(inside.replaceWithText("kept"));
    AyTumboPanel panel(processor);
    bool asked = false;
    panel.onLookChanged = [&] { asked = true; };
    pickTheme(3, panel);
    // The pick still applies in memory and asks for a rebuild, while the folder on disk still
    // reads as theme 0.
    EXPECT_EQ(currentThemeIndex(), 3);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(getThemeFile().isDirectory());
    EXPECT_EQ(inside.loadFileAsString(), "kept");
    EXPECT_EQ(readThemeFile(), 0);
}

TEST_F(EditorThemes, DotAreasTouchAndTooltipsNameTheTheme)
{
    ThemeDots dots;
    // Four dots 25 pixels apart give the 99-pixel width.
    EXPECT_EQ(ThemeDots::preferredWidth(), 99);
    dots.setSize(99, 32);
    struct Case
    {
        float x, y;
        int index;
    } cases[] = {
        {0, 16, 0},  {24, 16, 0},  {24.4f, 16, 0}, {25, 16, 1},  {49, 16, 1}, {50, 16, 2}, {79, 16, 3},
        {95, 16, 3}, {99, 16, 3},  {99.5f, 16, -1}, {-1, 16, -1}, {10, 1, -1}, {10, 2, 0},  {10, 29.9f, 0},
        {10, 30, -1},
    };
    // Across, the index is x / 25, and the last dot's area runs on to x 99 inclusive (75 to 99
    // give 3). x 99.5 or x below 0 give -1. Down, only 2 <= y < 30 counts, so y 1 and y 30 miss.
    for (const auto& c : cases)
    {
        EXPECT_EQ(dots.indexAt({c.x, c.y}), c.index) << c.x << ", " << c.y;
        dots.mouseMove(mouseAt(dots, c.x, c.y));
        EXPECT_EQ(dots.getTooltip(), c.index < 0 ? juce::String()
                                                 : "Colours: " + getThemes()[size_t(c.index)].name +
                                                       " (only the look, remembered for every Tumbo)");
    }
    // Still the pointing hand after the last move at y 30, which lies off every dot.
    EXPECT_EQ(dots.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST_F(EditorThemes, ClickOnAnotherDotPicksItAndOnTheCurrentOneDoesNothing)
{
    ThemeDots dots;
    dots.setSize(99, 32);
    std::vector<int> picked;
    dots.onPick = [&](int i) { picked.push_back(i); };
    // x 12 is theme 0, already current, so it reports nothing. 37 gives 1, 99.7 lies past the
    // dots, and 87 gives 3.
    for (const float x : {12.0f, 37.0f, 99.7f, 87.0f}) dots.mouseDown(mouseAt(dots, x, 16));
    EXPECT_EQ(picked, (std::vector<int>{1, 3})); // theme 0 is current; x 99.7 is past the last dot
    // The dots only report a pick through onPick; they write no file themselves.
    EXPECT_FALSE(getThemeFile().exists());
}

TEST_F(EditorThemes, DotsShowEachThemeAndRingTheCurrentOne)
{
    // Theme 2 is made current both as the index and in the palette, so the ring belongs around the
    // third dot.
    currentThemeIndex() = 2;
    Palette::take(getThemes()[2]);
    ThemeDots dots;
    dots.setSize(99, 32);
    const auto image = paintOf(dots);
    for (int i = 0; i < 4; ++i)
    {
        const auto& theme = getThemes()[size_t(i)];
        // For i = 1 the centre is x 37, probed at 33 for the background half and at 41 for the
        // accent half.
        const int cx = 25 * i + 12, cy = 16; // the 16-pixel dot at (25 i + 4, 8)
        EXPECT_TRUE(near(image.getPixelAt(cx - 4, cy), theme.background)) << theme.name;
        EXPECT_TRUE(near(image.getPixelAt(cx + 4, cy), theme.accent)) << theme.name;
        // The ring 11 pixels out from the centre, only around the current dot.
        const auto ring = image.getPixelAt(cx, cy - 11);
        EXPECT_EQ(ring.getAlpha() > 100, i == 2) << theme.name;
        if (i == 2) { EXPECT_GT(ring.getBrightness(), 0.5f); }
    }
}
