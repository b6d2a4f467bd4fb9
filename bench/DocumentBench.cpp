// Speed of reading documents someone else wrote: a project state (setStateInformation), a kit
// (loadKit) and a lane preset (loadLanePreset) of the instrument's own, each with one more
// attribute on its root of n "&amp;" references; a state with one attribute of 16 M plain
// characters ending in 1000 references; the guarded parse alone of the dearest texts at the caps;
// and a kit of 58 MB of long attribute names. The time column is the cost of one load; it should
// grow in proportion to n.

#include "library/files/XmlGuard.h"
#include "plugin/AyTumboProcessor.h"
#include "tests/common/DocumentEdits.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using namespace documentedits;

juce::MemoryBlock stateOf(AyTumboProcessor& proc)
{
    juce::MemoryBlock block;
    proc.getStateInformation(block);
    return block;
}

juce::File writeTemp(const std::string& text, const char* extension)
{
    const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getNonexistentChildFile("aytumbo-bench", extension, false);
    file.replaceWithData(text.data(), text.size());
    return file;
}

std::string junk(int64_t references)
{
    return "junk=\"" + repeated("&amp;", references) + "\"";
}

void BM_LoadStateWithReferences(benchmark::State& state)
{
    AyTumboProcessor proc;
    const juce::MemoryBlock block =
        stateBlockOf(withRootAttribute(documentOf(stateOf(proc)), junk(state.range(0))));
    for (auto _ : state) proc.setStateInformation(block.getData(), int(block.getSize()));
    state.counters["MB"] = double(block.getSize()) / 1e6;
}

void BM_LoadStateLongAttributeEndingInReferences(benchmark::State& state)
{
    AyTumboProcessor proc;
    const std::string attribute = "junk=\"" + std::string(16000000, 'x') + repeated("&lt;", 1000) + "\"";
    const juce::MemoryBlock block = stateBlockOf(withRootAttribute(documentOf(stateOf(proc)), attribute));
    for (auto _ : state) proc.setStateInformation(block.getData(), int(block.getSize()));
    state.counters["MB"] = double(block.getSize()) / 1e6;
}

void BM_LoadKitWithReferences(benchmark::State& state)
{
    AyTumboProcessor proc;
    if (!proc.saveKit("Bench kit")) state.SkipWithError("no kit saved");
    const juce::File saved = AyTumboProcessor::kitsFolder().getChildFile("Bench kit.atkit");
    const std::string text = withRootAttribute(saved.loadFileAsString().toStdString(), junk(state.range(0)));
    const juce::File kit = writeTemp(text, ".atkit");
    for (auto _ : state)
        if (!proc.loadKit(kit)) state.SkipWithError("kit refused");
    state.counters["MB"] = double(text.size()) / 1e6;
    kit.deleteFile();
}

void BM_LoadLanePresetWithReferences(benchmark::State& state)
{
    AyTumboProcessor proc;
    if (!proc.saveLanePreset(3, "Bench preset")) state.SkipWithError("no preset saved");
    const juce::File saved = proc.bankFolder(3).getChildFile("Bench preset.atpreset");
    const std::string text = withRootAttribute(saved.loadFileAsString().toStdString(), junk(state.range(0)));
    const juce::File preset = writeTemp(text, ".atpreset");
    for (auto _ : state)
        if (!proc.loadLanePreset(3, preset)) state.SkipWithError("preset refused");
    state.counters["MB"] = double(text.size()) / 1e6;
    preset.deleteFile();
}

// Texts just under the caps, each as dear as its kind gets: references in one attribute, the most
// attributes there may be (each with a reference), one long run of CRs in text, the most
// attributes with names at the longest, alike but for their ends.
void BM_ParseAtTheCap(benchmark::State& state)
{
    std::string text;
    switch (state.range(0))
    {
    case 0:
        text = "<A v=\"" + repeated("&lt;", 16000000) + "\"/>";
        break;
    case 1:
        text = "<R>";
        for (int e = 0; e < aytumbo::kMaxXmlAttributes / aytumbo::kMaxXmlElementAttributes; ++e)
        {
            text += "<e";
            for (int i = 0; i < aytumbo::kMaxXmlElementAttributes; ++i)
                text += " n" + std::to_string(e * aytumbo::kMaxXmlElementAttributes + i) + "=\"&amp;\"";
            text += "/>";
        }
        text += "</R>";
        break;
    case 2:
        text = "<A>" + std::string(60000000, '\r') + "x</A>";
        break;
    default:
        text = "<R>";
        for (int e = 0; e < aytumbo::kMaxXmlAttributes / aytumbo::kMaxXmlElementAttributes; ++e)
        {
            text += "<e";
            for (int i = 0; i < aytumbo::kMaxXmlElementAttributes; ++i)
            {
                const std::string number = std::to_string(e * aytumbo::kMaxXmlElementAttributes + i);
                text += " " + std::string(aytumbo::kMaxXmlNameLength - number.size(), 'n') + number + "=\"\"";
            }
            text += "/>";
        }
        text += "</R>";
        break;
    }
    for (auto _ : state) benchmark::DoNotOptimize(aytumbo::parseXmlChecked(text.data(), text.size()));
    state.counters["MB"] = double(text.size()) / 1e6;
}

// A kit of 250 elements of 256 long names (58 MB).
void BM_LoadKitWithLongNames(benchmark::State& state)
{
    AyTumboProcessor proc;
    const std::string text = kitOfLongNames();
    const juce::File kit = writeTemp(text, ".atkit");
    for (auto _ : state) benchmark::DoNotOptimize(proc.loadKit(kit));
    state.counters["MB"] = double(text.size()) / 1e6;
    kit.deleteFile();
}
} // namespace

BENCHMARK(BM_LoadStateWithReferences)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStateLongAttributeEndingInReferences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadKitWithReferences)->Arg(100000)->Arg(800000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLanePresetWithReferences)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAtTheCap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadKitWithLongNames)->Unit(benchmark::kMillisecond);
