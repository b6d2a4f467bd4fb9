/*
 * Adds WAV, AIFF and FLAC to the caller's manager; the true flag makes WAV its default.
 */
#include "library/samples/SoundFileFormats.h"

namespace aytumbo
{

void registerSoundFileFormats(juce::AudioFormatManager& formats)
{
    formats.registerFormat(new juce::WavAudioFormat(), true);
    formats.registerFormat(new juce::AiffAudioFormat(), false);
    formats.registerFormat(new juce::FlacAudioFormat(), false);
}

} // namespace aytumbo
