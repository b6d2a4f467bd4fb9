#pragma once

// Files as users have them: names of any bytes, and sound files written where the test wants
// them. Each test runs in a HOME of its own (presets::FreshHome).

#include "presets/PresetFixture.h"
#include "samples/SoundFiles.h"
#include "yours/YoursFixture.h"

#include <cstdio>
#include <string>

namespace filestest
{

// A juce::String holding exactly these bytes, well-formed UTF-8 or not (JUCE's constructors
// from a pointer and a length copy the bytes as they are).
inline juce::String rawString(const std::string& bytes)
{
    return juce::String(juce::CharPointer_UTF8(bytes.data()),
                        juce::CharPointer_UTF8(bytes.data() + bytes.size()));
}

inline juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// A sound all three loaders take: a bell of three partials (METAL analysis finds them, the
// frame cutter finds a period), 1.5 s at 48 kHz, written as a WAV file named exactly `stem`
// (raw bytes) plus ".wav" in HOME/sounds. The file is written under a plain name and renamed,
// so the name's bytes reach the file system untouched.
inline juce::File soundNamed(const std::string& stem)
{
    const auto plain =
        soundfiles::writeMono("plain", soundfiles::Kind::wav, 48000.0, yourstest::bell(48000.0, 1.5));
    const std::string target =
        plain.getParentDirectory().getFullPathName().toStdString() + "/" + stem + ".wav";
    if (std::rename(plain.getFullPathName().toRawUTF8(), target.c_str()) != 0) return {};
    return juce::File(rawString(target));
}

// The state document of the processor, as the host would store it.
inline juce::MemoryBlock stateOf(AyTumboProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

} // namespace filestest
