// GENERATE and its one-step undo on the processor, and the writer through which a generator run
// sets parameters (each change one host gesture, through setParam) and pattern lanes. Message
// thread only.

#include "generator/Generator.h"
#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

class AyTumboProcessor::GeneratorWriter : public seq::KitWriter
{
public:
    explicit GeneratorWriter(AyTumboProcessor& p) : processor(p) {}

    bool setParamValue(const juce::String& id, float value) override
    {
        if (processor.parameters.getParameter(id) == nullptr) return false;
        processor.setParam(id, value);
        return true;
    }

    bool setChoiceByName(const juce::String& id, const juce::String& text) override
    {
        auto* p = processor.parameters.getParameter(id);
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

    void initLaneForGenerate(int lane) override { processor.initLaneForGenerate(lane); }

private:
    AyTumboProcessor& processor;
};

std::unique_ptr<seq::KitWriter> AyTumboProcessor::makeKitWriter()
{
    return std::make_unique<GeneratorWriter>(*this);
}

int AyTumboProcessor::generate(int seed)
{
    generateUndoState.reset();
    getStateInformation(generateUndoState);

    if (seed == 0) seed = juce::Random::getSystemRandom().nextInt() | 1;
    GeneratorWriter writer(*this);
    seq::Generator run(writer, generatorOptions, uint32_t(seed));
    run.run();

    const juce::ScopedLock lock(contentLock);
    kitName = "Generated " + juce::String(seq::styleAt(generatorOptions.style).name);
    // The sounds half initialised every lane, which named each preset "Init"; the kit has none.
    if (generatorOptions.sounds)
        for (auto& name : lanePresetNames) name.clear();
    return run.problemCount;
}

void AyTumboProcessor::undoGenerate()
{
    if (generateUndoState.isEmpty()) return;
    const juce::MemoryBlock saved = generateUndoState;
    generateUndoState.reset();
    setStateInformation(saved.getData(), int(saved.getSize()));
}

void AyTumboProcessor::initLaneForGenerate(int lane)
{
    if (lane < 0 || lane >= kNumLanes) return;
    const LaneIds& ids = kLaneIds[lane];
    const char* kept[] = {ids.motion, ids.motionRate, ids.motionDepth, ids.x, ids.y};
    float values[5] = {};
    for (int k = 0; k < 5; ++k)
        if (auto* p = parameters.getParameter(kept[k])) values[k] = p->convertFrom0to1(p->getValue());
    const bool hadPath = pathRecorded[lane].load();

    initLane(lane);

    // Without the rhythm half nothing draws the dot and motion again: the lane keeps its own, and
    // its recorded path with them.
    if (generatorOptions.rhythm) return;
    for (int k = 0; k < 5; ++k) setParam(kept[k], values[k]);
    pathRecorded[lane].store(hadPath);
}
