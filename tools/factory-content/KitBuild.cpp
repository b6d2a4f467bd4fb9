#include "KitBuild.h"

#include "StepText.h"
#include "library/files/AtomicFile.h"
#include "library/kits/Kits.h"
#include "library/presets/LanePreset.h"
#include "library/state/MaterialXml.h"
#include "library/files/XmlFile.h"
#include "library/files/XmlGuard.h"
#include "generator/Styles.h"

#include <algorithm>

#include <stdexcept>

namespace factory
{

using aytumbo::kLaneIds;
using aytumbo::kNumLanes;

namespace
{
// Where a kit starts before its design is applied: the generator's kit for the design's style
// and seed, at the kit's tempo, with little wildness so the style's own choices stay. The
// design's values and steps then override what they name.
void startingPoint(AyTumboProcessor& processor, const KitDesign& kit)
{
    const auto& all = aytumbo::seq::styles();
    const auto style = std::find_if(all.begin(), all.end(), [&kit](const aytumbo::seq::Style& s) {
        return juce::String(s.name) == kit.style;
    });
    if (style == all.end()) throw std::invalid_argument(std::string(kit.name) + ": no style " + kit.style);
    aytumbo::seq::GeneratorOptions options;
    options.style = int(style - all.begin());
    options.tempo = kit.bpm;
    options.busy = 0.5f;
    options.flying = 0.3f;
    options.wild = 0.15f;
    processor.kitGenerator().generatorOptions = options;
    if (processor.generate(kit.seed) != 0)
        throw std::invalid_argument(std::string(kit.name) + ": the generator met problems");
}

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
