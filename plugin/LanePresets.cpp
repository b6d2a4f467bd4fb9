// Lane presets, banks and the lanes' undo histories: what the preset menu, the generator and
// MUTATE call on the processor. Message thread only; file work never happens under a lock the
// audio thread tries. Every parameter change is a host gesture through setParam.

#include "library/ContentFolders.h"
#include "library/LanePreset.h"
#include "library/PresetBanks.h"
#include "library/SafeNames.h"
#include "library/XmlFile.h"
#include "library/XmlGuard.h"
#include "plugin/AyTumboProcessor.h"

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

juce::File AyTumboProcessor::bankFolder(int lane) const
{
    return bankFolderOf(laneFolder(lane), laneBankName(lane));
}

juce::StringArray AyTumboProcessor::listBanks(int lane) const
{
    return listBankNames(laneFolder(lane));
}

bool AyTumboProcessor::setBank(int lane, const juce::String& name)
{
    if (!isLane(lane)) return false;
    const juce::String bank = legalBankName(name);
    if (bank.isNotEmpty() && !laneFolder(lane).getChildFile(bank).createDirectory()) return false;
    const juce::ScopedLock lock(contentLock);
    laneBankNames[lane] = bank;
    return true;
}

juce::Array<juce::File> AyTumboProcessor::listLanePresets(int lane) const
{
    return listFilesNatural(bankFolder(lane), kLanePresetWildcard);
}

juce::String AyTumboProcessor::lanePresetName(int lane) const
{
    const juce::ScopedLock lock(contentLock);
    return lanePresetNames[juce::jlimit(0, kNumLanes - 1, lane)];
}

juce::String AyTumboProcessor::laneBankName(int lane) const
{
    const juce::ScopedLock lock(contentLock);
    return laneBankNames[juce::jlimit(0, kNumLanes - 1, lane)];
}

std::unique_ptr<juce::XmlElement> AyTumboProcessor::lanePresetXml(int lane)
{
    if (!isLane(lane)) return nullptr;
    auto preset = makeLanePresetXml(laneName(lane), laneSnapshot(lane));
    const auto path = motionPath(lane);
    if (path.size() == size_t(kPathPoints))
    {
        PathPoints points;
        std::copy(path.begin(), path.end(), points.begin());
        preset->createNewChildElement("MOTION")->setAttribute("path", writePathText(points));
    }
    writePresetSoundData(lane, *preset);
    return preset;
}

bool AyTumboProcessor::saveLanePreset(int lane, const juce::String& name)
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

bool AyTumboProcessor::loadLanePreset(int lane, const juce::File& file)
{
    const auto preset = readXmlFile(file);
    return preset != nullptr && applyLanePreset(lane, *preset, presetDisplayName(*preset, file));
}

bool AyTumboProcessor::applyLanePreset(int lane, const juce::XmlElement& preset, const juce::String& name)
{
    if (!isLane(lane) || !isLanePresetOf(preset, laneName(lane))) return false;
    // Everything read from the document is checked before the first change.
    const auto values = readLanePresetParams(preset, laneParamSpecs(lane));
    const auto* motion = firstChildWithTag(preset, "MOTION");
    const auto path = motion != nullptr ? readPathText(motion->getStringAttribute("path")) : std::nullopt;

    pushLaneHistory(lane);
    for (const auto& v : values) setParam(v.id, float(v.value));
    pathRecorded[lane].store(false);
    if (path.has_value()) installMotionPath(lane, *path);
    readPresetSoundData(lane, preset);

    {
        const juce::ScopedLock lock(contentLock);
        lanePresetNames[lane] = validXmlText(name);
    }
    notifyEditor();
    return true;
}

void AyTumboProcessor::initLane(int lane)
{
    if (!isLane(lane)) return;
    // Init of METAL forgets the mutations: the history is emptied first, so the one snapshot of
    // the lane as it was (mutated or not) is what undo brings back.
    if (lane == 3) materialHistory.clear();
    pushLaneHistory(lane);
    for (const auto& spec : laneParamSpecs(lane)) setParam(spec.id, float(spec.defaultValue));
    pathRecorded[lane].store(false);
    if (lane == 3) resetYoursMutations();
    {
        const juce::ScopedLock lock(contentLock);
        lanePresetNames[lane] = "Init";
    }
    notifyEditor();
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

void AyTumboProcessor::pushLaneHistory(int lane)
{
    if (!isLane(lane)) return;
    pushCapped(laneHistories[lane], laneSnapshot(lane));
    if (lane == 3) pushMaterialSnapshot();
}

void AyTumboProcessor::installMotionPath(int lane, const PathPoints& points)
{
    seq::MotionPath path;
    for (size_t i = 0; i < path.size(); ++i) path[i] = {points[i].x, points[i].y};
    motionPaths[lane].store(path);
    pathRecorded[lane].store(true); // only once every point is in place
}
