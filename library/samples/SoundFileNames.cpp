/*
 * Builds the chooser's list from the extension table: every plain pattern first, then every
 * bracketed one, joined with ';'.
 */
#include "library/samples/SoundFileNames.h"

#include <cctype>

namespace aytumbo
{

juce::String soundFileChooserPatterns()
{
    juce::StringArray patterns;
    for (const char* extension : kSoundFileExtensions) patterns.add(juce::String("*") + extension);
    for (const char* extension : kSoundFileExtensions)
    {
        juce::String bracketed = "*.";
        // Starts past the dot, so ".aif" gives "*.[aA][iI][fF]".
        for (const char* c = extension + 1; *c != 0; ++c) // ASCII letters: "[wW]" for 'w'
            bracketed << '[' << *c << char(std::toupper(static_cast<unsigned char>(*c))) << ']';
        patterns.add(bracketed);
    }
    return patterns.joinIntoString(";");
}

} // namespace aytumbo
