// The METAL Yours mutations: MUTATE's material step and the material half of METAL's undo.
// Message thread only; the played material is written under materialLock, which the audio
// thread only tries.

#include "library/analysis/MaterialMutation.h"
#include "plugin/AyTumboProcessor.h"

#include <algorithm>
#include <cmath>

using namespace aytumbo;

void AyTumboProcessor::pushMaterialSnapshot()
{
    MaterialSnapshot snapshot;
    {
        const juce::ScopedLock lock(contentLock);
        // Every write of playedMaterial also holds the content lock, so it is read here without
        // the spin lock the audio thread tries.
        snapshot.material = playedMaterial;
        snapshot.mutated = yoursMutated;
    }
    for (const char* id : kMaterialKnobs) snapshot.params.push_back({id, paramValue(id)});
    snapshot.params.push_back({"tune", paramValue("tune")});
    pushCapped(materialHistory, std::move(snapshot));
}

void AyTumboProcessor::mutateYours(int kind, float amount)
{
    pushMaterialSnapshot();
    applyMutation(kind, amount);
    notifyEditor();
}

void AyTumboProcessor::applyMutation(int kind, float amount)
{
    const auto seed = uint32_t(juce::Random::getSystemRandom().nextInt()) | 1u;
    MetalMaterial source;
    {
        const juce::ScopedLock lock(contentLock);
        source = yoursMaterial; // every mutation is a fresh variation of the unmutated material
    }
    const MaterialMutation result = mutateMaterial(source, seed, amount, kind);

    const float values[] = {result.damping, result.position, result.hardness, result.drop,
                            result.rattle,  result.drive,    result.ring,     result.ringHz};
    for (size_t k = 0; k < std::size(kMaterialKnobs); ++k) setParam(kMaterialKnobs[k], values[k]);
    if (result.pitchRatio != 1.0f)
    {
        const float semitones = std::round(12.0f * std::log2(result.pitchRatio)); // halves away from 0
        setParam("tune", std::clamp(paramValue("tune") + semitones, -36.0f, 36.0f));
    }
    {
        const juce::ScopedLock lock(contentLock);
        yoursMutated = true;
        publishMaterial(result.material);
    }
}

bool AyTumboProcessor::restoreMaterialSnapshot()
{
    if (materialHistory.empty()) return false;
    const MaterialSnapshot snapshot = std::move(materialHistory.back());
    materialHistory.pop_back();
    for (const auto& v : snapshot.params) setParam(v.id, float(v.value));
    {
        const juce::ScopedLock lock(contentLock);
        yoursMutated = snapshot.mutated;
        publishMaterial(snapshot.material);
    }
    return true;
}

bool AyTumboProcessor::undoMutate()
{
    if (!restoreMaterialSnapshot()) return false;
    notifyEditor();
    return true;
}

void AyTumboProcessor::resetYours()
{
    materialHistory.clear();
    refreshYours();
}

bool AyTumboProcessor::isYoursMutated()
{
    const juce::ScopedLock lock(contentLock);
    return yoursMutated;
}
