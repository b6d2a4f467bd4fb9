/*
 * Holds the fixed display texts for the plugin's choice menus. Metal, source, motion-shape and
 * motion-rate lists are literal. Body and machine lists are copied from the engine's name
 * functions, so they keep the engine's order and count. Each list is a function-local static,
 * built on first call and returned by reference for the rest of the process.
 */
#include "plugin/ChoiceLists.h"

#include "engine/waves/LaneNames.h"

namespace
{
// Calls `name` for each index from 0 to count - 1 and keeps the results in index order. A count of
// 0 or less gives an empty list.
juce::StringArray fromNames(const char* (*name)(int), int count)
{
    juce::StringArray list;
    for (int i = 0; i < count; ++i) list.add(name(i));
    return list;
}
} // namespace

const juce::StringArray& metalMaterialNames()
{
    static const juce::StringArray list{"Bar", "Plate", "Pipe", "Bell", "Scrap", "Yours"};
    return list;
}

const juce::StringArray& bodyMaterialNames()
{
    // Entry i is bodyTypeName(i), so a choice index maps straight to the engine's body type with
    // the same number.
    static const juce::StringArray list = fromNames(aytumbo::bodyTypeName, aytumbo::kNumBodyTypes);
    return list;
}

const juce::StringArray& machineMaterialNames()
{
    static const juce::StringArray list =
        fromNames(aytumbo::machineMaterialName, aytumbo::kNumMachineMaterials);
    return list;
}

const juce::StringArray& sourceNames()
{
    static const juce::StringArray list{"Synth", "Wave", "Sample"};
    return list;
}

const juce::StringArray& motionShapeNames()
{
    static const juce::StringArray list{"Off",           "Circle",       "Figure 8",     "Left-Right",
                                        "Up-Down",       "Diagonal A-D", "Diagonal B-C", "Square",
                                        "Lissajous 3:2", "Spiral",       "Random",       "Recorded"};
    return list;
}

const juce::StringArray& motionRateNames()
{
    static const juce::StringArray list{"4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8"};
    return list;
}
