#include "KitBuild.h"

#include "StepText.h"
#include "library/AtomicFile.h"
#include "library/Kits.h"
#include "library/LanePreset.h"
#include "library/MaterialXml.h"
#include "library/XmlFile.h"
#include "library/XmlGuard.h"

#include <stdexcept>

namespace factory
{

using aytumbo::kLaneIds;
using aytumbo::kNumLanes;

namespace
{
// Where a kit starts before its design is applied: a fresh instrument. This is the place for
// the kit generator's output for the kit's style and seed once the generator exists; the
// design's values and steps below then override what they name.
void startingPoint(AyTumboProcessor&, const KitDesign&) {}

void applySteps(AyTumboProcessor& processor, const KitDesign& kit)
{
    processor.editPattern([&kit](aytumbo::seq::Pattern& pattern) {
        pattern = aytumbo::seq::Pattern{};
        for (int lane = 0; lane < kNumLanes; ++lane)
            if (!aytumbo::seq::writeLane(pattern, lane, parseSteps(kit.steps[lane], kit.pitches[lane]),
                                         kit.rates[lane]))
                throw std::invalid_argument(std::string(kit.name) + ": bad steps of lane " + kLaneIds[lane].name);
        pattern.swing = kit.swing;
        pattern.gate = kit.gate;
    });
}

float realValue(AyTumboProcessor& processor, const char* id)
{
    auto* parameter = processor.getParameterTree().getParameter(id);
    if (parameter == nullptr) throw std::invalid_argument(std::string("no parameter ") + id);
    return parameter->convertFrom0to1(parameter->getValue());
}
} // namespace

LaneLevels designLevels(const KitDesign& kit)
{
    AyTumboProcessor processor;
    for (const auto& [id, value] : kit.params) processor.setParam(id, value);
    LaneLevels levels{};
    for (int lane = 0; lane < kNumLanes; ++lane) levels[size_t(lane)] = realValue(processor, kLaneIds[lane].level);
    return levels;
}

void applyDesign(AyTumboProcessor& processor, const KitDesign& kit, const LaneLevels& levels)
{
    startingPoint(processor, kit);
    for (const auto& [id, value] : kit.params)
    {
        realValue(processor, id); // refuses an identifier that names no parameter
        processor.setParam(id, value);
    }
    processor.setParam("bpm", kit.bpm);
    processor.setParam("swing", kit.swing);
    processor.setParam("gate", kit.gate);
    processor.setParam("grind", kit.grind);
    for (int lane = 0; lane < kNumLanes; ++lane) processor.setParam(kLaneIds[lane].level, levels[size_t(lane)]);
    applySteps(processor, kit);
}

juce::MemoryBlock kitState(const KitDesign& kit, const LaneLevels& levels)
{
    AyTumboProcessor processor;
    applyDesign(processor, kit, levels);
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

namespace
{
// The lane's preset as the factory ships it: the lane's values under the kit's name, and for
// METAL the Yours material, unmutated.
std::unique_ptr<juce::XmlElement> lanePreset(AyTumboProcessor& processor, int lane, const juce::String& name)
{
    auto preset = processor.lanePresetXml(lane);
    preset->setAttribute("name", name);
    if (lane == 3 && aytumbo::firstChildWithTag(*preset, "YOURS") == nullptr)
    {
        auto* yours = preset->createNewChildElement("YOURS");
        yours->setAttribute("mutated", 0);
        aytumbo::writeMaterialXml(*yours, processor.getPlayedMaterial());
    }
    return preset;
}
} // namespace

bool writeKitFiles(const KitDesign& kit, const LaneLevels& levels, const juce::File& factoryRoot)
{
    AyTumboProcessor processor;
    applyDesign(processor, kit, levels);
    const juce::String name = kit.name;
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        // Naming each lane after the kit the way a user would: loading the lane's own preset
        // from the Factory bank.
        auto preset = lanePreset(processor, lane, name);
        const juce::File folder = factoryRoot.getChildFile(kLaneIds[lane].name).getChildFile(aytumbo::kFactoryBank);
        if (!folder.createDirectory() ||
            !aytumbo::writeXmlFile(*preset, folder.getChildFile(name + aytumbo::kLanePresetExtension)))
            return false;
        if (!processor.setBank(lane, aytumbo::kFactoryBank) || !processor.applyLanePreset(lane, *preset, name))
            return false;
    }
    // saveKit writes the kit exactly as a user's save would, into the tool's private HOME.
    if (!processor.saveKit(name)) return false;
    juce::MemoryBlock bytes;
    if (!aytumbo::kitsFolder().getChildFile(name + aytumbo::kKitExtension).loadFileAsData(bytes)) return false;
    const juce::File folder = factoryRoot.getChildFile("KITS").getChildFile(aytumbo::kFactoryBank);
    return folder.createDirectory() &&
           aytumbo::writeFileAtomically(bytes.getData(), bytes.getSize(),
                                        folder.getChildFile(name + aytumbo::kKitExtension));
}

} // namespace factory
