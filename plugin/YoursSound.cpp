// The sound a user loads onto METAL: analysed into the "Loaded sound" source of Yours, its excerpt
// published at the playing rate for the voices to feed through their modes, and its SOUND element.
// Message thread, or a host thread for a state load and prepare; the content lock guards `sound`,
// the owned playable copy and the retired copies. The audio thread only loads `playableSound`.

#include "library/analysis/PrepareSample.h"
#include "library/files/SafeNames.h"
#include "library/analysis/SoundAnalysis.h"
#include "library/samples/SoundFile.h"
#include "library/yours/SoundXml.h"
#include "plugin/AyTumboProcessor.h"
#include "plugin/WaveTexts.h"

#include <cmath>

using namespace aytumbo;

bool AyTumboProcessor::loadSoundFile(const juce::File& file)
{
    const SoundFile read = readSoundFile(file, kSoundReadSeconds);
    return read.ok &&
           loadSound(read.samples, read.sampleRate, fileStem(file), validXmlText(file.getFullPathName()));
}

bool AyTumboProcessor::loadSound(const std::vector<float>& mono, double rate, const juce::String& name,
                                 const juce::String& path)
{
    const MaterialAnalysis analysis =
        materialFromSound(mono, rate, kSoundMinHz, kSoundMaxHz, kSoundAnalysisSeconds);
    if (analysis.partialCount == 0) return false;
    {
        const juce::ScopedLock lock(contentLock);
        sound.material = analysis.material;
        sound.loaded = true;
        sound.name = name;
        sound.path = path;
        sound.excerpt = cutExcerpt(mono, rate);
        sound.excerptRate = rate;
        rebuildSound();
    }
    setParam("source", 1.0f);
    refreshYours();
    return true;
}

void AyTumboProcessor::setSoundExcerpt(const std::vector<float>& samples, double rate)
{
    const juce::ScopedLock lock(contentLock);
    sound.excerpt = cutExcerpt(samples, rate);
    sound.excerptRate = rate;
    rebuildSound();
}

void AyTumboProcessor::rebuildSound()
{
    const juce::ScopedLock lock(contentLock);
    auto copy = std::make_unique<std::vector<float>>(
        prepareSample(sound.excerpt, sound.excerptRate, playableRate, kPlayableSeconds));
    if (copy->empty())
        dropPlayableSound();
    else
        swapPlayable(std::move(copy));
}

void AyTumboProcessor::dropPlayableSound()
{
    swapPlayable(nullptr);
}

void AyTumboProcessor::swapPlayable(std::unique_ptr<std::vector<float>> copy)
{
    const juce::ScopedLock lock(contentLock);
    // Published first, retired after: a voice that took the old pointer keeps reading live memory.
    playableSound.exchange(copy.get(), std::memory_order_acq_rel);
    retiredSounds.retire(std::move(ownedPlayable), juce::Time::getMillisecondCounter(),
                         renderedSeconds.load(std::memory_order_acquire));
    ownedPlayable = std::move(copy);
}

void AyTumboProcessor::freeRetiredSounds(uint32_t nowMs)
{
    // The audio thread stores the longest block before the clock, so the bound covers the block
    // that was running when a copy was retired.
    const double audioNow = renderedSeconds.load(std::memory_order_acquire);
    const double audioAge = double(kPlayableSeconds) + longestBlockSeconds.load(std::memory_order_acquire);
    const juce::ScopedLock lock(contentLock);
    retiredSounds.freeOlderThan(nowMs, kRetiredSoundMs, audioNow, audioAge);
}

void AyTumboProcessor::forgetSound()
{
    const juce::ScopedLock lock(contentLock);
    sound.loaded = false;
    sound.name.clear();
    sound.path.clear();
    sound.excerpt.clear();
    dropPlayableSound();
}

void AyTumboProcessor::writeSoundXml(juce::XmlElement& element)
{
    const juce::ScopedLock lock(contentLock);
    if (sound.loaded) writeSoundAttributes(element, sound);
}

namespace
{
// The excerpt of the sound file a SOUND element names, for an element without a usable "pcm".
// Only a regular file with a sound file extension is opened. The file is read before the content
// lock is taken.
void excerptFromPath(LoadedSound& sound)
{
    if (!juce::File::isAbsolutePath(sound.path)) return;
    const juce::File file(sound.path);
    if (!isSoundFilePath(file)) return;
    const SoundFile read = readSoundFile(file, kSoundReadSeconds);
    if (!read.ok) return;
    sound.excerpt = cutExcerpt(read.samples, read.sampleRate);
    sound.excerptRate = read.sampleRate;
}
} // namespace

void AyTumboProcessor::readSoundXml(const juce::XmlElement& element)
{
    LoadedSound read = readSoundAttributes(element);
    if (read.excerpt.empty()) excerptFromPath(read); // the material read stays either way
    const juce::ScopedLock lock(contentLock);
    sound = std::move(read);
    rebuildSound(); // withdraws the playable copy when there is no excerpt
}

juce::String AyTumboProcessor::yoursSourceText()
{
    const juce::ScopedLock lock(contentLock);
    juce::String text;
    if (int(paramValue("source")) == 1)
    {
        // The base frequency is shown as a whole number (ties to even) and bounded so that a
        // stored value far out of range still converts.
        const double hz = std::nearbyint(std::clamp(double(sound.material.baseHz), -1.0e9, 1.0e9));
        text = sound.loaded ? "\"" + sound.name + "\"  (" + juce::String(juce::int64(hz)) + " Hz)"
                            : juce::String("No sound loaded: Load WAV...");
    }
    else
    {
        text = waveLabel(std::clamp(int(paramValue("wave")), 0, kBankWaveCount - 1));
    }
    if (yoursMutated) text += "  - mutated";
    return text;
}

LoadedSound AyTumboProcessor::loadedSound()
{
    const juce::ScopedLock lock(contentLock);
    return sound;
}

size_t AyTumboProcessor::playableSoundLength()
{
    const juce::ScopedLock lock(contentLock);
    return ownedPlayable != nullptr ? ownedPlayable->size() : 0;
}

size_t AyTumboProcessor::retiredSoundCount()
{
    const juce::ScopedLock lock(contentLock);
    return retiredSounds.size();
}
