#include "editor/look/Themes.h"

#include "library/files/AtomicFile.h"
#include "library/files/RegularFile.h"

namespace
{

Theme makeTheme(const char* name, std::initializer_list<juce::uint32> argb)
{
    const auto* c = argb.begin();
    const auto at = [c](int i) { return juce::Colour(c[i]); };
    return {name, at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10)};
}

} // namespace

const std::vector<Theme>& getThemes()
{
    // Role order: background, surface, lines, text, dimText, accent, controlBackground,
    // controlOutline, deepBackground, red, darkRed.
    static const std::vector<Theme> themes{
        makeTheme("Graphite", {0xff141517, 0xff1e2023, 0xff2e3136, 0xffdcd7ce, 0xff8b877f, 0xffd0662a,
                               0xff35373c, 0xff4b4e54, 0xff111214, 0xffc8322e, 0xff5e2624}),
        makeTheme("Forge", {0xff1a1210, 0xff261a17, 0xff3a2a25, 0xfff1e6dc, 0xff9b8a80, 0xffff9a3c,
                            0xff3d2e29, 0xff4d3832, 0xff140d0b, 0xffd23a2a, 0xff66241e}),
        makeTheme("Steel", {0xff12171d, 0xff1a222b, 0xff28333f, 0xffe6ecf2, 0xff8794a3, 0xff38c6d9,
                            0xff2f3b48, 0xff3d4b5a, 0xff0d1217, 0xffd2403a, 0xff5e2a2a}),
        // The one light theme: dark text on a light background.
        makeTheme("Concrete", {0xffd8d5ce, 0xffe9e6e0, 0xffc6c2ba, 0xff1d1e22, 0xff5f6167, 0xffc8701a,
                               0xffc3bfb6, 0xffaaa69d, 0xffcfcbc3, 0xffc62a20, 0xff9a3a30}),
    };
    return themes;
}

int& currentThemeIndex()
{
    static int index = readThemeFile();
    return index;
}

juce::File getThemeFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("KELPO SOUND")
        .getChildFile("Ay Tumbo")
        .getChildFile("Theme.txt");
}

int readThemeFile()
{
    const auto file = getThemeFile();
    // Only a regular file is opened (a FIFO would keep the editor from opening); a theme name is
    // a few bytes, so a large file is not ours and is not read into memory.
    if (!aytumbo::isRegularFile(file) || file.getSize() > kMaxThemeFileBytes) return 0;
    const auto name = file.loadFileAsString().trim();
    const auto& themes = getThemes();
    for (size_t i = 0; i < themes.size(); ++i)
        if (themes[i].name == name) return int(i);
    return 0;
}

bool writeThemeFile(int index)
{
    const auto& themes = getThemes();
    if (index < 0 || index >= int(themes.size())) return false;
    const auto file = getThemeFile();
    const auto& name = themes[size_t(index)].name; // UTF-8, no byte-order mark, no line end
    return file.getParentDirectory().createDirectory().wasOk() &&
           aytumbo::writeFileAtomically(name.toRawUTF8(), name.getNumBytesAsUTF8(), file);
}
