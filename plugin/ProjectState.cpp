// The whole instrument as one AYTUMBO document inside JUCE's binary state block: what a host saves
// in its project and hands back, and what a kit file holds. Runs on the message thread or a host
// thread, never the audio thread. A block that is refused changes nothing at all.
//
// A load is one step for a save on any other thread: the save sees the whole old state or the
// whole new one, parameters included. The load prepares everything first (the parsed document,
// decoded samples, the sound and its playable copy, the frames) without the content lock. Then,
// in one hold, it hands saves a copy of the old parameters; replaces the parameters without the
// content lock (replaceState tells the host, which may be waiting for a save on a thread of its
// own); and in a second hold installs all the rest and lets saves read the live parameters again.

#include "library/files/XmlGuard.h"
#include "library/samples/LaneSampleXml.h"
#include "library/state/MaterialXml.h"
#include "library/state/ParamState.h"
#include "library/state/StateBlock.h"
#include "library/state/StateSections.h"
#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

namespace
{
const char* const kStateType = "AYTUMBO";
} // namespace

void AyTumboProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // The parameters are copied without the content lock (the tree takes its own lock, which a
    // load holds while it tells the host), then matched with the content in one hold: a load step
    // taken in between is seen by its count, and while a load replaces the parameters the copy it
    // handed over is written instead.
    for (;;)
    {
        uint64_t stepsSeen = 0;
        {
            const juce::ScopedLock lock(contentLock);
            stepsSeen = stateLoadSteps;
        }
        const juce::ValueTree live = parameters.copyState();
        if (stateStepProbe) stateStepProbe(StateStep::saveCopiedParams);

        const juce::ScopedLock lock(contentLock);
        std::unique_ptr<juce::XmlElement> root;
        if (heldParams.has_value())
            root = heldParams->createXml();
        else if (stateLoadSteps == stepsSeen)
            root = live.createXml();
        else
            continue; // a whole load ran meanwhile: copy its parameters
        if (root == nullptr) return;
        writeContentXml(*root);
        writeStateBlock(*root, destData);
        return;
    }
}

void AyTumboProcessor::writeContentXml(juce::XmlElement& root)
{
    const juce::ScopedLock lock(contentLock);

    auto* yours = root.createNewChildElement("YOURS");
    const MetalSound::Played played = metalYours.playedYours();
    yours->setAttribute("mutated", played.mutated ? 1 : 0);
    writeMaterialXml(*yours->createNewChildElement("PLAYED"), played.material);
    if (metalYours.isSoundLoaded()) metalYours.writeSoundXml(*yours->createNewChildElement("SOUND"));

    writeSeqXml(root, copyPattern());

    contentLibrary.writeNames(*root.createNewChildElement("PRESETS"));

    auto* samples = root.createNewChildElement("SAMPLES");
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
    writeMotionXml(root, paths);
    writeWaveXml(root);
}

void AyTumboProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Every check that can refuse the block comes before the first change.
    const auto root = xmlFromBinary(data, sizeInBytes);
    if (root != nullptr) loadStateDocument(*root, {});
}

namespace
{
// Everything a state installs besides the parameters, made ready before the content lock.
struct PreparedContent
{
    std::optional<seq::Pattern> pattern; // none: the pattern stays
    MotionPaths paths;
    std::optional<WaveFrames> frames; // none: the frames are forgotten
    std::unique_ptr<LaneSample> samples[kSampleSlots];
    juce::String sampleNames[kSampleSlots];
};

PreparedContent prepareContent(const juce::XmlElement& root)
{
    PreparedContent next;
    if (const auto* seqElement = firstChildWithTag(root, "SEQ"))
    {
        next.pattern.emplace();
        readSeqXml(*seqElement, *next.pattern);
    }
    if (const auto* motion = firstChildWithTag(root, "MOTION")) next.paths = readMotionXml(*motion);
    if (const auto* mwave = firstChildWithTag(root, "MWAVE")) next.frames = readWaveFramesXml(*mwave);

    // Every slot is emptied, then each LANE of SAMPLES with a slot 0..2 fills its slot (a later
    // LANE for the same slot wins).
    if (const auto* samples = firstChildWithTag(root, "SAMPLES"))
        for (auto* e = samples->getFirstChildElement(); e != nullptr; e = e->getNextElement())
        {
            const int slot = hasTag(*e, "LANE") ? readIntAttribute(*e, "slot", -1) : -1;
            if (slot < 0 || slot >= kSampleSlots) continue;
            next.sampleNames[slot] = {};
            next.samples[slot] = aytumbo::readSampleXml(*e, next.sampleNames[slot]);
        }
    return next;
}
} // namespace

bool AyTumboProcessor::loadStateDocument(const juce::XmlElement& root, const StateLoadOptions& options)
{
    if (!hasTag(root, kStateType)) return false;
    // One load at a time, so that the parameters and the content always come from one document.
    const juce::ScopedLock loading(stateLoadLock);

    PreparedContent next = prepareContent(root);
    MetalSound::PreparedYours yours = metalYours.prepareYours(firstChildWithTag(root, "YOURS"));
    // The parameter tree is rebuilt from the PARAM values only: nothing else of the document
    // reaches ValueTree::fromXml, whose binary attributes JUCE decodes without checks.
    juce::ValueTree params = makeParamTree(readParamState(root, paramSpecs), kStateType);
    juce::ValueTree previous = parameters.copyState();
    if (options.keepUiScale)
    {
        const juce::var scale = previous.getProperty("ui_scale");
        if (scale.isVoid())
            params.removeProperty("ui_scale", nullptr);
        else
            params.setProperty("ui_scale", scale, nullptr);
    }

    {
        const juce::ScopedLock lock(contentLock);
        heldParams = std::move(previous); // saves write these while the live ones change
        ++stateLoadSteps;
    }
    parameters.replaceState(params);
    if (stateStepProbe) stateStepProbe(StateStep::loadReplacedParams);

    {
        const juce::ScopedLock lock(contentLock);
        if (next.pattern.has_value()) editPattern([&next](seq::Pattern& p) { p = *next.pattern; });

        contentLibrary.readNames(firstChildWithTag(root, "PRESETS"), options.unnamedKit);
        for (auto& recorded : pathRecorded) recorded.store(false);
        for (int lane = 0; lane < kNumLanes; ++lane)
            if (next.paths[size_t(lane)]) installMotionPath(lane, *next.paths[size_t(lane)]);

        // The frames only: "m_wave" and the corners come from the PARAMs like every parameter.
        // Frames that must wait for their buffer replace the old ones when the timer publishes
        // them; until then the old ones play on, as after a user's load.
        if (next.frames.has_value())
            installWaveFrames(*next.frames);
        else
            waveFile.forget();

        for (int slot = 0; slot < kSampleSlots; ++slot)
            sampleSlots.installSample(slot, std::move(next.samples[slot]), next.sampleNames[slot]);

        metalYours.installYours(std::move(yours)); // Yours follows the parameters now in place

        heldParams.reset();
        ++stateLoadSteps;
    }
    notifyEditor();
    return true;
}
