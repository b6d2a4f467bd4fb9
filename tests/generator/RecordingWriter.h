#pragma once

// A KitWriter that keeps what a generator run writes, for tests of the run without a processor.
// Ids in `missing` are refused as a parameter set that lacks them would refuse them.

#include "generator/KitWriter.h"

#include <map>
#include <optional>
#include <set>

struct RecordedLane
{
    std::vector<aytumbo::seq::Step> steps;
    int rate = -1;
};

class RecordingWriter : public aytumbo::seq::KitWriter
{
public:
    bool setParamValue(const juce::String& id, float value) override
    {
        if (missing.count(id) != 0) return false;
        values[id] = value;
        return true;
    }

    bool setChoiceByName(const juce::String& id, const juce::String& text) override
    {
        if (missing.count(id) != 0 || unknownTexts.count(text) != 0) return false;
        choices[id] = text;
        return true;
    }

    void writeLane(int lane, const std::vector<aytumbo::seq::Step>& steps, int rate) override
    {
        lanes[lane] = RecordedLane{steps, rate};
    }

    void initLaneForGenerate(int lane) override { initialised.push_back(lane); }

    float value(const char* id) const
    {
        const auto it = values.find(id);
        return it == values.end() ? -1000.0f : it->second;
    }

    juce::String choice(const char* id) const
    {
        const auto it = choices.find(id);
        return it == choices.end() ? juce::String("<unset>") : it->second;
    }

    std::set<juce::String> missing, unknownTexts;
    std::map<juce::String, float> values;
    std::map<juce::String, juce::String> choices;
    std::optional<RecordedLane> lanes[5];
    std::vector<int> initialised;
};
