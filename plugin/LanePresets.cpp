// Lane presets: the content library's saving, loading and Init of one lane, and the processor's
// view of a lane's parameters they are built on. Message thread only; file work never happens
// under a lock the audio thread tries. Every parameter change is a host gesture through setParam.

#include "library/presets/ContentFolders.h"
#include "library/presets/LanePreset.h"
#include "library/presets/PresetBanks.h"
#include "library/files/SafeNames.h"
#include "library/files/XmlFile.h"
#include "library/files/XmlGuard.h"
#include "plugin/AyTumboProcessor.h"
#include "plugin/ContentLibrary.h"

using namespace aytumbo;

juce::String AyTumboProcessor::laneName(int lane)
{
    return aytumbo::laneName(lane);
}

juce::File AyTumboProcessor::laneFolder(int lane)
{
    return aytumbo::laneFolder(lane);
}

int AyTumboProcessor::laneOfParam(const juce::String& identifier)
{
    return aytumbo::laneOfParam(identifier);
}

std::unique_ptr<juce::XmlElement> ContentLibrary::lanePresetXml(int lane)
{
    if (!isLane(lane)) return nullptr;
    auto preset = makeLanePresetXml(laneName(lane), processor.laneSnapshot(lane));
    const auto path = processor.motionPath(lane);
    if (path.size() == size_t(kPathPoints))
    {
        PathPoints points;
        std::copy(path.begin(), path.end(), points.begin());
        preset->createNewChildElement("MOTION")->setAttribute("path", writePathText(points));
    }
    processor.writePresetSoundData(lane, *preset);
    return preset;
}

bool ContentLibrary::saveLanePreset(int lane, const juce::String& name)
{
    // Kept as the preset's XML holds it (see saveKit).
    const juce::String typed = typedName(name);
    const juce::String legal = legalFileName(typed, kLanePresetExtension);
    if (!isLane(lane) || legal.isEmpty()) return false;
    const juce::File folder = bankFolder(lane);
    if (!folder.createDirectory()) return false;

    auto preset = lanePresetXml(lane);
    preset->setAttribute("name", typed);
    if (!writeXmlFile(*preset, folder.getChildFile(legal + kLanePresetExtension))) return false;

    const juce::ScopedLock lock(contentLock);
    lanePresetNames[lane] = typed;
    return true;
}

bool ContentLibrary::loadLanePreset(int lane, const juce::File& file)
{
    const auto preset = readXmlFile(file);
    return preset != nullptr && applyLanePreset(lane, *preset, presetDisplayName(*preset, file));
}

bool ContentLibrary::applyLanePreset(int lane, const juce::XmlElement& preset, const juce::String& name)
{
    if (!isLane(lane) || !isLanePresetOf(preset, laneName(lane))) return false;
    // Everything read from the document is checked before the first change.
    const auto values = readLanePresetParams(preset, processor.laneParamSpecs(lane));
    const auto* motion = firstChildWithTag(preset, "MOTION");
    const auto path = motion != nullptr ? readPathText(motion->getStringAttribute("path")) : std::nullopt;

    pushLaneHistory(lane);
    for (const auto& v : values) processor.setParam(v.id, float(v.value));
    processor.pathRecorded[lane].store(false);
    if (path.has_value()) processor.installMotionPath(lane, *path);
    processor.readPresetSoundData(lane, preset);

    {
        const juce::ScopedLock lock(contentLock);
        lanePresetNames[lane] = validXmlText(name);
    }
    processor.notifyEditor();
    return true;
}

void ContentLibrary::initLane(int lane)
{
    if (!isLane(lane)) return;
    // Init of METAL forgets the mutations: the history is emptied first, so the one snapshot of
    // the lane as it was (mutated or not) is what undo brings back.
    if (lane == 3) processor.metalYours.materialHistory.clear();
    pushLaneHistory(lane);
    for (const auto& spec : processor.laneParamSpecs(lane))
        processor.setParam(spec.id, float(spec.defaultValue));
    processor.pathRecorded[lane].store(false);
    if (lane == 3) processor.resetYoursMutations();
    {
        const juce::ScopedLock lock(contentLock);
        lanePresetNames[lane] = "Init";
    }
    processor.notifyEditor();
}

std::vector<ParamSpec> AyTumboProcessor::laneParamSpecs(int lane) const
{
    std::vector<ParamSpec> specs;
    for (const auto& spec : paramSpecs)
        if (laneOfParam(spec.id) == lane) specs.push_back(spec);
    return specs;
}

LaneSnapshot AyTumboProcessor::laneSnapshot(int lane) const
{
    LaneSnapshot snapshot;
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
        {
            const juce::String id = ranged->getParameterID();
            if (laneOfParam(id) == lane) snapshot.push_back({id, ranged->convertFrom0to1(ranged->getValue())});
        }
    return snapshot;
}

void AyTumboProcessor::installMotionPath(int lane, const PathPoints& points)
{
    seq::MotionPath path;
    for (size_t i = 0; i < path.size(); ++i) path[i] = {points[i].x, points[i].y};
    motionPaths[lane].store(path);
    pathRecorded[lane].store(true); // only once every point is in place
}
