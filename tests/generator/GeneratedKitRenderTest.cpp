// A generated kit of each style, saved as the state a host stores and played by the built bundle
// with the host's transport running: every lane that has steps sounds on its own, and nothing
// rendered is non-finite (the host exits non-zero on a non-finite sample).

#include "GeneratorFixture.h"
#include "common/HostRun.h"
#include "generator/Styles.h"

#include <gtest/gtest.h>

namespace
{

// The block a host stores: the host's own wrapper document around our state, taken from a state
// the built host wrote and with its component data replaced.
juce::MemoryBlock hostStateWith(const juce::MemoryBlock& hostTemplate, const juce::MemoryBlock& ours)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostTemplate.getData(), int(hostTemplate.getSize()));
    juce::MemoryBlock out;
    if (xml == nullptr) return out;
    auto* component = xml->getChildByName("IComponent");
    if (component == nullptr) return out;
    component->deleteAllTextElements();
    component->addTextElement(ours.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary(*xml, out);
    return out;
}

// The kit name inside a state the host wrote.
juce::String kitNameIn(const juce::File& hostState)
{
    const auto ours = hostrun::componentState(hostState);
    const auto state = juce::AudioProcessor::getXmlFromBinary(ours.getData(), int(ours.getSize()));
    const auto* presets = state != nullptr ? state->getChildByName("PRESETS") : nullptr;
    return presets != nullptr ? presets->getStringAttribute("KIT") : juce::String();
}

double peakOf(const std::string& output)
{
    const auto lines = hostrun::linesStartingWith(output, "channel 0: peak ");
    return lines.isEmpty() ? -1.0 : lines[0].fromFirstOccurrenceOf("peak ", false, false).getDoubleValue();
}

TEST(GeneratedKitRender, EveryStyleSoundsOnEveryLaneWithSteps)
{
    hostrun::ScratchDir scratch;
    const auto path = [&](const char* name) { return scratch.file(name).getFullPathName(); };
    const auto bundle = hostrun::bundle().getFullPathName();
    const auto made = hostrun::runHost({"render", bundle, "--out", path("t.wav"), "--seconds", "0.01",
                                        "--state-out", path("template.state")});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    juce::MemoryBlock hostTemplate;
    ASSERT_TRUE(scratch.file("template.state").loadFileAsData(hostTemplate));

    const char* solos[] = {"b_solo", "s_solo", "m_solo", "x_solo", "h_solo"};
    for (int style = 0; style < int(aytumbo::seq::styles().size()); ++style)
    {
        const auto& s = aytumbo::seq::styles()[size_t(style)];
        SCOPED_TRACE(s.name);
        AyTumboProcessor p;
        p.kitGenerator().generatorOptions.style = style;
        p.kitGenerator().generatorOptions.steps = 16;
        p.kitGenerator().generatorOptions.tempo = s.bpm;
        ASSERT_EQ(p.generate(1000 + style), 0);
        const auto pattern = p.copyPattern();
        const auto kitState = hostStateWith(hostTemplate, gentest::stateOf(p));
        ASSERT_TRUE(scratch.file("kit.state").replaceWithData(kitState.getData(), kitState.getSize()));

        // Two bars of the 16-step lanes (Broken's triplets play them faster).
        const juce::String seconds(2.0 * 4.0 * 60.0 / s.bpm + 0.3);
        for (int lane = 0; lane < 5; ++lane)
        {
            int on = 0;
            for (const auto& step : pattern.lanes[lane].steps) on += step.on;
            if (on == 0) continue;
            const auto result =
                hostrun::runHost({"render", bundle, "--out", path("kit.wav"), "--seconds", seconds, "--bpm",
                                  juce::String(s.bpm), "--play", "--state-in", path("kit.state"), "--param",
                                  juce::String(solos[lane]) + "=1", "--state-out", path("played.state")});
            ASSERT_EQ(result.exitCode, 0) << result.output;
            EXPECT_GT(peakOf(result.output), 0.003) << "lane " << lane << "\n" << result.output;
            EXPECT_EQ(kitNameIn(scratch.file("played.state")),
                      "Generated " + juce::String(s.name)); // it played our kit
        }
    }
}

} // namespace
