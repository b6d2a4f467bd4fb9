// The kit generator: GENERATE and its one-step undo, and the writer through which a run sets the
// processor's parameters (each change one host gesture, through setParam) and pattern lanes.
// Message thread only.

#include "generator/Generator.h"
#include "plugin/AyTumboProcessor.h"
#include "plugin/KitGenerator.h"

using namespace aytumbo;

class KitGenerator::GeneratorWriter : public seq::KitWriter
{
public:
    GeneratorWriter(AyTumboProcessor& p, KitGenerator& g) : processor(p), generator(g) {}

    bool setParamValue(const juce::String& id, float value) override
    {
        if (processor.getParameterTree().getParameter(id) == nullptr) return false;
        processor.setParam(id, value);
        return true;
    }

    bool setChoiceByName(const juce::String& id, const juce::String& text) override
    {
        auto* p = processor.getParameterTree().getParameter(id);
        if (p == nullptr) return false;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(p))
        {
            const int index = choice->choices.indexOf(text); // exact, case-sensitive, first match
            if (index < 0) return false;
            processor.setParam(id, float(index));
            return true;
        }
        // Any other parameter: the first whole value of its range whose displayed text is `text`.
        const auto& range = p->getNormalisableRange();
        for (int v = int(range.start); v <= int(range.end); ++v)
        {
            if (p->getText(p->convertTo0to1(float(v)), 40) != text) continue;
            processor.setParam(id, float(v));
            return true;
        }
        return false;
    }

    void writeLane(int lane, const std::vector<seq::Step>& steps, int rate) override
    {
        processor.editPattern([&](seq::Pattern& p) { seq::writeLane(p, lane, steps, rate); });
    }

    void initLaneForGenerate(int lane) override { generator.initLaneForGenerate(lane); }

private:
    AyTumboProcessor& processor;
    KitGenerator& generator;
};

KitGenerator::KitGenerator(AyTumboProcessor& p) : processor(p) {}

std::unique_ptr<seq::KitWriter> KitGenerator::makeKitWriter()
{
    return std::make_unique<GeneratorWriter>(processor, *this);
}

int KitGenerator::generate(int seed)
{
    generateUndoState.reset();
    processor.getStateInformation(generateUndoState);

    if (seed == 0) seed = juce::Random::getSystemRandom().nextInt() | 1;
    GeneratorWriter writer(processor, *this);
    seq::Generator run(writer, generatorOptions, uint32_t(seed));
    run.run();

    // The sounds half initialised every lane, which named each preset "Init"; the kit has none.
    processor.library().nameGeneratedKit(
        "Generated " + juce::String(seq::styleAt(generatorOptions.style).name), generatorOptions.sounds);
    return run.problemCount;
}

void KitGenerator::undoGenerate()
{
    if (generateUndoState.isEmpty()) return;
    const juce::MemoryBlock saved = generateUndoState;
    generateUndoState.reset();
    processor.setStateInformation(saved.getData(), int(saved.getSize()));
}

void KitGenerator::initLaneForGenerate(int lane)
{
    if (lane < 0 || lane >= kNumLanes) return;
    const LaneIds& ids = kLaneIds[lane];
    const char* kept[] = {ids.motion, ids.motionRate, ids.motionDepth, ids.x, ids.y};
    float values[5] = {};
    for (int k = 0; k < 5; ++k)
        if (auto* p = processor.getParameterTree().getParameter(kept[k]))
            values[k] = p->convertFrom0to1(p->getValue());
    const bool hadPath = processor.pathRecorded[lane].load();

    processor.library().initLane(lane);

    // Without the rhythm half nothing draws the dot and motion again: the lane keeps its own, and
    // its recorded path with them.
    if (generatorOptions.rhythm) return;
    for (int k = 0; k < 5; ++k) processor.setParam(kept[k], values[k]);
    processor.pathRecorded[lane].store(hadPath);
}
