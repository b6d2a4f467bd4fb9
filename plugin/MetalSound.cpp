// METAL's Yours material and loaded sound: deriving and publishing the material, its mutations
// and their undo, loading a sound, publishing its playable excerpt at the playing rate, the
// SOUND element and the editor's caption. See MetalSound.h for the threads.

#include "plugin/MetalSound.h"

#include "library/analysis/MaterialFromWave.h"
#include "library/analysis/MaterialMutation.h"
#include "library/analysis/PrepareSample.h"
#include "library/analysis/SoundAnalysis.h"
#include "library/files/SafeNames.h"
#include "library/files/XmlGuard.h"
#include "library/samples/SoundFile.h"
#include "library/state/MaterialXml.h"
#include "library/state/NumberText.h"
#include "library/yours/SoundXml.h"
#include "plugin/WaveTexts.h"

#include <algorithm>
#include <cmath>

using namespace aytumbo;

MetalSound::MetalSound(ProcessorLink processorLink, const VoiceHolds& voiceHolds, const WaveBank& bank)
    : link(std::move(processorLink)), holds(voiceHolds), waveBank(bank)
{
}

// ---- the Yours material ----------------------------------------------------------------------

void MetalSound::refreshYours()
{
    deriveYours();
    link.notifyEditor();
}

void MetalSound::deriveYours()
{
    const juce::ScopedLock lock(link.contentLock);
    lastSource = int(link.params.value("source"));
    lastWave = int(link.params.value("wave"));
    lastStretch = link.params.value("stretch");
    if (lastSource == 1 && sound.loaded)
        yoursMaterial = sound.material;
    else
        yoursMaterial = materialFromWave(waveBank.wave(std::clamp(lastWave, 0, kBankWaveCount - 1)),
                                         kFrameSize, lastStretch);
    yoursMutated = false;
    publishMaterial(yoursMaterial);
}

void MetalSound::startYours()
{
    refreshYours();
    blockYours = playedMaterial;
}

void MetalSound::refreshIfSourceMoved()
{
    {
        // The check and the derivation in one hold: a state load on a host thread sets what
        // refreshYours last used, and derives Yours itself once its parameters are in place.
        const juce::ScopedLock lock(link.contentLock);
        const bool sourceMoved = int(link.params.value("source")) != lastSource ||
                                 int(link.params.value("wave")) != lastWave ||
                                 std::abs(link.params.value("stretch") - lastStretch) > 0.0001f;
        if (!sourceMoved) return;
        deriveYours();
    }
    link.notifyEditor();
}

void MetalSound::publishMaterial(const MetalMaterial& m)
{
    const MetalMaterial clean = sanitiseMaterial(m);
    const juce::SpinLock::ScopedLockType lock(materialLock);
    playedMaterial = clean;
}

MetalMaterial MetalSound::getPlayedMaterial()
{
    const juce::SpinLock::ScopedLockType lock(materialLock);
    return playedMaterial;
}

MetalSound::Played MetalSound::playedYours()
{
    // Every write of playedMaterial also holds the content lock, so it is read here without the
    // spin lock the audio thread tries.
    const juce::ScopedLock lock(link.contentLock);
    return {playedMaterial, yoursMutated};
}

void MetalSound::playYours(const MetalMaterial& material, bool mutated)
{
    const juce::ScopedLock lock(link.contentLock);
    yoursMutated = mutated;
    publishMaterial(material);
}

bool MetalSound::isYoursMutated()
{
    const juce::ScopedLock lock(link.contentLock);
    return yoursMutated;
}

// ---- mutations (message thread) ----------------------------------------------------------------

void MetalSound::pushMaterialSnapshot()
{
    MaterialSnapshot snapshot;
    const Played played = playedYours();
    snapshot.material = played.material;
    snapshot.mutated = played.mutated;
    for (const char* id : kMaterialKnobs) snapshot.params.push_back({id, link.params.value(id)});
    snapshot.params.push_back({"tune", link.params.value("tune")});
    pushCapped(materialHistory, std::move(snapshot));
}

void MetalSound::mutateYours(int kind, float amount)
{
    pushMaterialSnapshot();
    applyMutation(kind, amount);
    link.notifyEditor();
}

void MetalSound::applyMutation(int kind, float amount)
{
    const auto seed = uint32_t(juce::Random::getSystemRandom().nextInt()) | 1u;
    MetalMaterial source;
    {
        const juce::ScopedLock lock(link.contentLock);
        source = yoursMaterial; // every mutation is a fresh variation of the unmutated material
    }
    const MaterialMutation result = mutateMaterial(source, seed, amount, kind);

    const float values[] = {result.damping, result.position, result.hardness, result.drop,
                            result.rattle,  result.drive,    result.ring,     result.ringHz};
    for (size_t k = 0; k < std::size(kMaterialKnobs); ++k) link.setParam(kMaterialKnobs[k], values[k]);
    if (result.pitchRatio != 1.0f)
    {
        const float semitones = std::round(12.0f * std::log2(result.pitchRatio)); // halves away from 0
        link.setParam("tune", std::clamp(link.params.value("tune") + semitones, -36.0f, 36.0f));
    }
    playYours(result.material, true);
}

bool MetalSound::restoreMaterialSnapshot()
{
    if (materialHistory.empty()) return false;
    const MaterialSnapshot snapshot = std::move(materialHistory.back());
    materialHistory.pop_back();
    for (const auto& v : snapshot.params) link.setParam(v.id, float(v.value));
    playYours(snapshot.material, snapshot.mutated);
    return true;
}

bool MetalSound::undoMutate()
{
    if (!restoreMaterialSnapshot()) return false;
    link.notifyEditor();
    return true;
}

void MetalSound::resetYours()
{
    materialHistory.clear();
    refreshYours();
}

// ---- the loaded sound --------------------------------------------------------------------------

bool MetalSound::loadSoundFile(const juce::File& file)
{
    const SoundFile read = readSoundFile(file, kSoundReadSeconds);
    return read.ok &&
           loadSound(read.samples, read.sampleRate, fileStem(file), validXmlText(file.getFullPathName()));
}

bool MetalSound::loadSound(const std::vector<float>& mono, double rate, const juce::String& name,
                           const juce::String& path)
{
    const MaterialAnalysis analysis =
        materialFromSound(mono, rate, kSoundMinHz, kSoundMaxHz, kSoundAnalysisSeconds);
    if (analysis.partialCount == 0) return false;
    {
        const juce::ScopedLock lock(link.contentLock);
        sound.material = analysis.material;
        sound.loaded = true;
        sound.name = name;
        sound.path = path;
        sound.excerpt = cutExcerpt(mono, rate);
        sound.excerptRate = rate;
        rebuildSound();
    }
    link.setParam("source", 1.0f);
    refreshYours();
    return true;
}

void MetalSound::setSoundExcerpt(const std::vector<float>& samples, double rate)
{
    const juce::ScopedLock lock(link.contentLock);
    sound.excerpt = cutExcerpt(samples, rate);
    sound.excerptRate = rate;
    rebuildSound();
}

std::unique_ptr<std::vector<float>> MetalSound::makePlayable(const LoadedSound& from, double rate)
{
    auto copy = std::make_unique<std::vector<float>>(
        prepareSample(from.excerpt, from.excerptRate, rate, kPlayableSeconds));
    if (copy->empty()) return nullptr;
    return copy;
}

void MetalSound::rebuildSound()
{
    const juce::ScopedLock lock(link.contentLock);
    swapPlayable(makePlayable(sound, playableRate)); // withdrawn when there is no excerpt
}

void MetalSound::dropPlayableSound()
{
    swapPlayable(nullptr);
}

void MetalSound::swapPlayable(std::unique_ptr<std::vector<float>> copy)
{
    const juce::ScopedLock lock(link.contentLock);
    playableSound.publish(std::move(copy), retiredSounds, holds);
}

void MetalSound::freeRetiredSounds(uint32_t nowMs)
{
    const juce::ScopedLock lock(link.contentLock);
    freeRetired(retiredSounds, nowMs, kRetiredSoundMs, holds);
}

void MetalSound::prepare(double rate)
{
    // The voices dropped their pointers into the old copy: the new one plays from the first block.
    const juce::ScopedLock lock(link.contentLock);
    playableRate = rate;
    rebuildSound();
}

void MetalSound::forgetSound()
{
    const juce::ScopedLock lock(link.contentLock);
    sound.loaded = false;
    sound.name.clear();
    sound.path.clear();
    sound.excerpt.clear();
    dropPlayableSound();
}

void MetalSound::writeSoundXml(juce::XmlElement& element)
{
    const juce::ScopedLock lock(link.contentLock);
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

// The sound a SOUND element describes, its file read when it has no samples of its own.
LoadedSound soundFromXml(const juce::XmlElement& element)
{
    LoadedSound read = readSoundAttributes(element);
    if (read.excerpt.empty()) excerptFromPath(read); // the material read stays either way
    return read;
}
} // namespace

void MetalSound::readSoundXml(const juce::XmlElement& element)
{
    LoadedSound read = soundFromXml(element);
    const juce::ScopedLock lock(link.contentLock);
    sound = std::move(read);
    rebuildSound(); // withdraws the playable copy when there is no excerpt
}

MetalSound::PreparedYours MetalSound::prepareYours(const juce::XmlElement* yours)
{
    PreparedYours prepared;
    if (const auto* element = yours != nullptr ? firstChildWithTag(*yours, "SOUND") : nullptr)
    {
        prepared.hasSound = true;
        prepared.sound = soundFromXml(*element);
    }
    {
        const juce::ScopedLock lock(link.contentLock);
        prepared.playableRate = playableRate;
    }
    if (prepared.hasSound) prepared.playable = makePlayable(prepared.sound, prepared.playableRate);

    const auto* played = yours != nullptr ? firstChildWithTag(*yours, "PLAYED") : nullptr;
    if (played != nullptr && readIntAttribute(*yours, "mutated", 0) != 0)
    {
        MetalMaterial material = makeMaterial(kMaterialBar, 1);
        readMaterialXml(*played, material);
        prepared.mutated = material;
    }
    return prepared;
}

void MetalSound::installYours(PreparedYours&& prepared)
{
    const juce::ScopedLock lock(link.contentLock);
    if (!prepared.hasSound)
    {
        forgetSound();
    }
    else
    {
        sound = std::move(prepared.sound);
        if (prepared.playableRate == playableRate)
            swapPlayable(std::move(prepared.playable));
        else
            rebuildSound(); // prepare moved the rate meanwhile
    }
    deriveYours();
    if (prepared.mutated.has_value())
    {
        yoursMutated = true;
        publishMaterial(*prepared.mutated);
    }
}

juce::String MetalSound::yoursSourceText()
{
    const juce::ScopedLock lock(link.contentLock);
    juce::String text;
    if (int(link.params.value("source")) == 1)
    {
        // The base frequency is shown as a whole number (ties to even) and bounded so that a
        // stored value far out of range still converts.
        const double hz = std::nearbyint(std::clamp(double(sound.material.baseHz), -1.0e9, 1.0e9));
        text = sound.loaded ? "\"" + sound.name + "\"  (" + juce::String(juce::int64(hz)) + " Hz)"
                            : juce::String("No sound loaded: Load WAV...");
    }
    else
    {
        text = waveLabel(std::clamp(int(link.params.value("wave")), 0, kBankWaveCount - 1));
    }
    if (yoursMutated) text += "  - mutated";
    return text;
}

LoadedSound MetalSound::loadedSound()
{
    const juce::ScopedLock lock(link.contentLock);
    return sound;
}

bool MetalSound::isSoundLoaded()
{
    const juce::ScopedLock lock(link.contentLock);
    return sound.loaded;
}

size_t MetalSound::playableSoundLength()
{
    const juce::ScopedLock lock(link.contentLock);
    const std::vector<float>* owned = playableSound.owned();
    return owned != nullptr ? owned->size() : 0;
}

size_t MetalSound::retiredSoundCount()
{
    const juce::ScopedLock lock(link.contentLock);
    return retiredSounds.size();
}

// ---- audio thread ------------------------------------------------------------------------------

void MetalSound::beginBlock() noexcept
{
    if (materialLock.tryEnter())
    {
        blockYours = playedMaterial;
        materialLock.exit();
    }
}
