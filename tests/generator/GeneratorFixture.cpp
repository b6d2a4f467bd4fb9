/*
 * Helpers that read a whole processor for generator tests. paramValues snapshots every ranged
 * parameter, and dumpChanges takes a later snapshot and prints only the ids that differ from the
 * earlier one, so the snapshot must be taken before the change under test. After those ids it
 * lists each lane's on-steps. stateOf, stateXml, presetName and kitName each build on the one
 * before, serialising the processor afresh on every call and reading names from its PRESETS
 * element.
 */
#include "GeneratorFixture.h"

#include <cstdio>

namespace gentest
{

std::map<std::string, float> paramValues(AyTumboProcessor& p)
{
    std::map<std::string, float> values;
    // Parameters that are not RangedAudioParameter are left out of the map.
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param))
            values[ranged->paramID.toStdString()] = ranged->convertFrom0to1(ranged->getValue());
    return values;
}

std::string dumpChanges(AyTumboProcessor& p, const std::map<std::string, float>& before)
{
    std::string out;
    char line[160];
    for (const auto& [id, value] : paramValues(p))
    {
        const auto it = before.find(id);
        // An id missing from `before` counts as changed and is printed; the comparison is exact,
        // so any float drift also shows.
        if (it != before.end() && it->second == value) continue;
        std::snprintf(line, sizeof line, "%s %.6g\n", id.c_str(), double(value));
        out += line;
    }
    const auto pattern = p.copyPattern();
    for (int l = 0; l < aytumbo::seq::kNumLanes; ++l)
    {
        const auto& lane = pattern.lanes[l];
        std::snprintf(line, sizeof line, "lane %d %d %d", l, int(lane.length), int(lane.rate));
        out += line;
        // Steps are scanned up to kMaxSteps, not the lane's length, so on-steps past the length
        // are printed too; a lane with no on-steps still gets its header line.
        for (int i = 0; i < aytumbo::seq::kMaxSteps; ++i)
        {
            const auto& s = lane.steps[i];
            if (s.on == 0) continue;
            std::snprintf(line, sizeof line, " %d:%d:%d:%d:%d:%d", i, int(s.corner), int(s.pitch),
                          int(s.velocity), int(s.chance), int(s.ratchet));
            out += line;
        }
        out += "\n";
    }
    return out;
}

std::string laneText(const aytumbo::seq::LanePattern& lane)
{
    std::string s;
    // Only the first `length` steps are drawn, unlike dumpChanges.
    for (int i = 0; i < lane.length; ++i)
    {
        const auto& step = lane.steps[i];
        // An off step is '.' whatever its corner; corner 2 gives 'A' + 1 = 'B'.
        s.push_back(step.on == 0 ? '.' : step.corner == 0 ? 'x' : char('A' + step.corner - 1));
    }
    return s;
}

juce::MemoryBlock stateOf(AyTumboProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

std::unique_ptr<juce::XmlElement> stateXml(AyTumboProcessor& p)
{
    const auto block = stateOf(p);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
}

juce::String presetName(AyTumboProcessor& p, const char* lane)
{
    const auto xml = stateXml(p);
    const auto* presets = xml != nullptr ? xml->getChildByName("PRESETS") : nullptr;
    return presets != nullptr ? presets->getStringAttribute(lane) : juce::String("<none>");
}

juce::String kitName(AyTumboProcessor& p)
{
    return presetName(p, "KIT");
}

} // namespace gentest
