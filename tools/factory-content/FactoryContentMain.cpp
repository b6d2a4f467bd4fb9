// aytumbo-factory-content: writes the factory kits and lane presets from the kit tables
// (KitDesigns.cpp), each kit's lane levels balanced by measurement, and prints what it measured.
//
//   aytumbo-factory-content write   <resources/factory>   design, balance, write the 96 files
//   aytumbo-factory-content measure <resources/factory>   measure the kits as they are written
//
// The files are packed into the plug-in at build time; run "write" again after changing a
// design and review the differences of the files.

#include "Balance.h"
#include "KitBuild.h"
#include "Measure.h"
#include "library/state/StateBlock.h"
#include "library/files/XmlFile.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The processors this tool creates unpack the factory content into HOME; a private one keeps
// the user's folders out of it.
std::string privateHome()
{
    std::string dir = "/tmp/aytumbo-factory-content-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) throw std::runtime_error("no temporary folder");
    setenv("HOME", dir.c_str(), 1);
    return dir;
}

void printRow(const char* name, const factory::KitLoudness& m, double targetDb)
{
    std::printf("%-16s rms %6.1f dB (%+5.1f)  peak %.3f %s", name, m.mix.rmsDb, m.mix.rmsDb - targetDb,
                m.mix.peak, m.mix.finite ? "" : "NOT FINITE");
    std::printf("  lanes vs loudest:");
    double loudest = -200;
    for (const auto& lane : m.lanes) loudest = std::max(loudest, lane.windowDb);
    for (const auto& lane : m.lanes) std::printf(" %6.1f", lane.windowDb - loudest);
    std::printf("  lane peaks:");
    for (const auto& lane : m.lanes) std::printf(" %.2f", lane.peak);
    std::printf("\n");
}

juce::MemoryBlock stateOfFile(const juce::File& file)
{
    juce::MemoryBlock block;
    if (auto document = aytumbo::readXmlFile(file)) aytumbo::writeStateBlock(*document, block);
    return block;
}

int run(const juce::String& mode, const juce::File& root)
{
    juce::MemoryBlock defaultState;
    AyTumboProcessor().getStateInformation(defaultState);
    const auto reference = factory::measureKit(defaultState, 8);
    const double targetDb = reference.mix.rmsDb;
    printRow("(default kit)", reference, targetDb);

    const auto& kits = factory::kitDesigns();
    std::vector<factory::KitLoudness> measured(kits.size());
    std::vector<factory::LaneLevels> levelsOf(kits.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    // Kits are independent: four at a time, each on processors of its own.
    auto worker = [&] {
        for (size_t i = next++; i < kits.size(); i = next++)
        {
            const auto& kit = kits[i];
            const double beats = factory::renderBeats(kit);
            if (mode == "write")
            {
                const auto levels = factory::balanceLevels(kit, factory::designLevels(kit), targetDb, beats);
                levelsOf[i] = levels;
                if (!factory::writeKitFiles(kit, levels, root)) failed = true;
            }
            const auto file = root.getChildFile("KITS/Factory").getChildFile(juce::String(kit.name) + ".atkit");
            measured[i] = factory::measureKit(stateOfFile(file), beats);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker);
    for (auto& thread : threads) thread.join();
    for (size_t i = 0; i < kits.size(); ++i)
    {
        printRow(kits[i].name, measured[i], targetDb);
        if (mode == "write")
            std::printf("%18s levels %.2f %.2f %.2f %.2f %.2f\n", "", levelsOf[i][0], levelsOf[i][1],
                        levelsOf[i][2], levelsOf[i][3], levelsOf[i][4]);
    }
    if (failed) std::fprintf(stderr, "writing failed\n");
    return failed ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string(argv[1]) != "write" && std::string(argv[1]) != "measure"))
    {
        std::fprintf(stderr, "usage: aytumbo-factory-content write|measure <resources/factory>\n");
        return 2;
    }
    const std::string home = privateHome();
    int result = 1;
    try
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = run(argv[1], juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
    }
    juce::File(home).deleteRecursively();
    return result;
}
