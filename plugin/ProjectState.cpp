// The whole instrument as one AYTUMBO document inside JUCE's binary state block: what a host saves
// in its project and hands back. Runs on the message thread or a host thread, never the audio
// thread. A block that is refused changes nothing at all.

#include "library/state/MaterialXml.h"
#include "library/state/ParamState.h"
#include "library/state/StateBlock.h"
#include "library/state/StateSections.h"
#include "library/files/XmlGuard.h"
#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

namespace
{
const char* const kStateType = "AYTUMBO";
} // namespace

void AyTumboProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto root = parameters.copyState().createXml();
    if (root == nullptr) return;

    const juce::ScopedLock lock(contentLock);

    auto* yours = root->createNewChildElement("YOURS");
    const MetalSound::Played played = metalYours.playedYours();
    yours->setAttribute("mutated", played.mutated ? 1 : 0);
    writeMaterialXml(*yours->createNewChildElement("PLAYED"), played.material);
    if (metalYours.isSoundLoaded()) metalYours.writeSoundXml(*yours->createNewChildElement("SOUND"));

    writeSeqXml(*root, copyPattern());

    contentLibrary.writeNames(*root->createNewChildElement("PRESETS"));

    auto* samples = root->createNewChildElement("SAMPLES");
    for (int slot = 0; slot < kSampleSlots; ++slot)
    {
        if (!sampleSlots.hasSample(slot)) continue;
        auto* lane = samples->createNewChildElement("LANE");
        lane->setAttribute("slot", slot);
        sampleSlots.writeSampleXml(slot, *lane);
    }

    MotionPaths paths;
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        if (!pathRecorded[lane].load()) continue;
        PathPoints points;
        for (int i = 0; i < seq::kPathPoints; ++i)
        {
            const auto p = motionPaths[lane].point(i);
            points[size_t(i)] = {p.x, p.y};
        }
        paths[size_t(lane)] = points;
    }
    writeMotionXml(*root, paths);
    writeWaveXml(*root);

    writeStateBlock(*root, destData);
}

void AyTumboProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Every check that can refuse the block comes before the first change.
    auto root = xmlFromBinary(data, sizeInBytes);
    if (root == nullptr || !hasTag(*root, kStateType)) return;

    if (const auto* seqElement = firstChildWithTag(*root, "SEQ"))
    {
        seq::Pattern loaded;
        readSeqXml(*seqElement, loaded);
        editPattern([&loaded](seq::Pattern& p) { p = loaded; });
    }

    {
        const juce::ScopedLock lock(contentLock);
        for (auto& recorded : pathRecorded) recorded.store(false);
        contentLibrary.readNames(firstChildWithTag(*root, "PRESETS"));

        if (const auto* motion = firstChildWithTag(*root, "MOTION"))
        {
            const auto paths = readMotionXml(*motion);
            for (int lane = 0; lane < kNumLanes; ++lane)
            {
                if (paths[size_t(lane)]) installMotionPath(lane, *paths[size_t(lane)]);
            }
        }

        // The frames only: "m_wave" and the corners come from the PARAMs like every parameter.
        // Frames that must wait for their buffer replace the old ones when the timer publishes
        // them; until then the old ones play on, as after a user's load.
        const auto* mwave = firstChildWithTag(*root, "MWAVE");
        if (mwave == nullptr || !installWaveXml(*mwave)) waveFile.forget();
    }

    // Every slot is emptied, then each LANE of SAMPLES with a slot 0..2 fills its slot.
    for (int slot = 0; slot < kSampleSlots; ++slot) sampleSlots.installSample(slot, nullptr, {});
    if (const auto* samples = firstChildWithTag(*root, "SAMPLES"))
        for (auto* e = samples->getFirstChildElement(); e != nullptr; e = e->getNextElement())
        {
            const int slot = hasTag(*e, "LANE") ? readIntAttribute(*e, "slot", -1) : -1;
            if (slot >= 0 && slot < kSampleSlots) sampleSlots.readSampleXml(slot, *e);
        }

    // The parameter tree is rebuilt from the PARAM values only: nothing else of the document
    // reaches ValueTree::fromXml, whose binary attributes JUCE decodes without checks.
    parameters.replaceState(makeParamTree(readParamState(*root, paramSpecs), kStateType));

    const auto* yours = firstChildWithTag(*root, "YOURS");
    const auto* soundElement = yours != nullptr ? firstChildWithTag(*yours, "SOUND") : nullptr;
    if (soundElement != nullptr)
        metalYours.readSoundXml(*soundElement);
    else
        metalYours.forgetSound();
    metalYours.refreshYours();
    const auto* played = yours != nullptr ? firstChildWithTag(*yours, "PLAYED") : nullptr;
    if (played != nullptr && readIntAttribute(*yours, "mutated", 0) != 0)
    {
        MetalMaterial material = makeMaterial(kMaterialBar, 1);
        readMaterialXml(*played, material);
        metalYours.playYours(material, true);
        notifyEditor();
    }
}
