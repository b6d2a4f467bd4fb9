#pragma once

// The sound file formats the instrument reads: WAV, AIFF and FLAC, nothing else. A format
// manager's reader tries every format it holds on a file's content whatever the file is named,
// so only these may be registered wherever a user's file is opened (JUCE's registerBasicFormats()
// adds Ogg Vorbis on Linux, whose reader crashes on a chain of streams of different channel
// counts). Any thread; the manager is the caller's.

#include <juce_audio_formats/juce_audio_formats.h>

namespace aytumbo
{

// Registers WAV (the default format), AIFF and FLAC with `formats`.
void registerSoundFileFormats(juce::AudioFormatManager& formats);

} // namespace aytumbo
