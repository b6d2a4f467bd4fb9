// Speed of the whole instrument: AyTumboProcessor::processBlock at 48 kHz, stereo, in blocks of
// 32, 128 and 512 samples, for silence, the default pattern, a busy kit and each lane alone.
//
// Counters: "rt_factor" is seconds of audio rendered per second of CPU (higher is faster); the
// time column is the cost of one block. "BusyKitBlocks" times every block on its own and adds
// the median, the slowest block and their ratio, which shows spikes from note set-up.

#include "plugin/AyTumboProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kWarmUpSeconds = 2.0; // voices, tails and smoothers reach their steady state

enum class Scene
{
    silence,
    defaultPattern,
    busyKit,
    bodyAlone,
    snareAlone,
    machineAlone,
    metalAlone,
    hatAlone,
};

int aloneLane(Scene s)
{
    switch (s)
    {
    case Scene::bodyAlone:
        return 0;
    case Scene::snareAlone:
        return 1;
    case Scene::machineAlone:
        return 2;
    case Scene::metalAlone:
        return 3;
    case Scene::hatAlone:
        return 4;
    default:
        return -1;
    }
}

// Every lane hits every sixteenth; some steps ratchet 2, 3 or 4 times, corners cycle through the
// dot and A..D so blended and corner hits are both built.
void writeBusyPattern(aytumbo::seq::Pattern& p, int onlyLane)
{
    static constexpr uint8_t ratchets[16] = {1, 2, 1, 3, 1, 2, 4, 1, 1, 3, 1, 2, 1, 4, 2, 3};
    for (int lane = 0; lane < aytumbo::seq::kNumLanes; ++lane)
    {
        auto& l = p.lanes[lane];
        l.length = 16;
        l.rate = 2; // sixteenths
        for (int i = 0; i < aytumbo::seq::kMaxSteps; ++i)
        {
            auto& s = l.steps[i];
            s.on = (onlyLane < 0 || onlyLane == lane) && i < 16 ? 1 : 0;
            s.corner = uint8_t(i % 5);
            s.pitch = 0;
            s.velocity = 100;
            s.chance = 100;
            s.ratchet = ratchets[i % 16];
        }
    }
}

void setBusySettings(AyTumboProcessor& proc)
{
    for (const auto& ids : aytumbo::kLaneIds)
        for (const char* send : ids.sends) proc.setParam(send, 0.5f);
    proc.setParam("grind", 0.5f);
    proc.setParam("space", 0.5f);
    proc.setParam("s_room", 0.5f);
}

struct Rig
{
    std::unique_ptr<AyTumboProcessor> proc;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    Rig(Scene scene, int blockSize) : proc(std::make_unique<AyTumboProcessor>()), buffer(2, blockSize)
    {
        if (scene == Scene::busyKit || aloneLane(scene) >= 0)
        {
            setBusySettings(*proc);
            const int only = aloneLane(scene);
            proc->editPattern([only](aytumbo::seq::Pattern& p) { writeBusyPattern(p, only); });
        }
        proc->setRateAndBufferSizeDetails(kRate, blockSize);
        proc->prepareToPlay(kRate, blockSize);
        midi.ensureSize(8192);
        proc->setClockRunning(scene != Scene::silence);
        for (long done = 0; done < long(kWarmUpSeconds * kRate); done += blockSize) block();
    }

    void block()
    {
        midi.clear();
        proc->processBlock(buffer, midi);
    }
};

void setCounters(benchmark::State& state, int blockSize)
{
    state.counters["rt_factor"] =
        benchmark::Counter(double(state.iterations()) * blockSize / kRate, benchmark::Counter::kIsRate);
}

void BM_Process(benchmark::State& state, Scene scene)
{
    const int blockSize = int(state.range(0));
    Rig rig(scene, blockSize);
    for (auto _ : state)
    {
        rig.block();
        benchmark::DoNotOptimize(rig.buffer.getReadPointer(0));
    }
    setCounters(state, blockSize);
}

// The busy kit with every block timed on its own. A shared machine preempts now and then, which
// makes single blocks slow for reasons of its own; so the same run of blocks is rendered by
// kPasses identical processors in turn and each block's cost is its fastest pass. "max/median"
// compares the dearest block so measured with the median one: the spikes the sound code causes
// (note set-up, buffer growth). "raw_max_us" is the slowest block of any pass, noise included.
constexpr int kPasses = 5;
constexpr int kTimedBlocks = 3000; // 8 s at 128 samples: four bars of the busy pattern

void BM_BusyKitBlocks(benchmark::State& state)
{
    const int blockSize = int(state.range(0));
    std::vector<std::unique_ptr<Rig>> rigs;
    for (int p = 0; p < kPasses; ++p) rigs.push_back(std::make_unique<Rig>(Scene::busyKit, blockSize));
    std::vector<double> best(kTimedBlocks, 1.0e9);
    double rawMax = 0.0;
    int64_t i = 0;
    for (auto _ : state)
    {
        Rig& rig = *rigs[size_t(i / kTimedBlocks)];
        const auto start = std::chrono::steady_clock::now();
        rig.block();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.buffer.getReadPointer(0));
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        double& b = best[size_t(i % kTimedBlocks)];
        b = std::min(b, seconds);
        rawMax = std::max(rawMax, seconds);
        ++i;
    }
    setCounters(state, blockSize);

    std::sort(best.begin(), best.end());
    const double median = best[best.size() / 2];
    const double slowest = best.back();
    state.counters["median_us"] = median * 1e6;
    state.counters["max_us"] = slowest * 1e6;
    state.counters["max/median"] = slowest / median;
    state.counters["raw_max_us"] = rawMax * 1e6;
}

void blockSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(32)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);
}
} // namespace

BENCHMARK_CAPTURE(BM_Process, Silence, Scene::silence)->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Process, DefaultPattern, Scene::defaultPattern)->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Process, BusyKit, Scene::busyKit)->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Process, BodyAlone, Scene::bodyAlone)->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Process, SnareAlone, Scene::snareAlone)->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Process, MachineAlone, Scene::machineAlone)->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Process, MetalAlone, Scene::metalAlone)->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Process, HatAlone, Scene::hatAlone)->Apply(blockSizes);
BENCHMARK(BM_BusyKitBlocks)
    ->Arg(128)
    ->UseManualTime()
    ->Iterations(int64_t(kPasses) * kTimedBlocks)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // A processor reads and writes the user's application-data folder: give it an empty one.
    std::string home = "/tmp/aytumbo-bench-home-XXXXXX";
    if (mkdtemp(home.data()) == nullptr) return 2;
    setenv("HOME", home.c_str(), 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        juce::ScopedJuceInitialiser_GUI juce; // processors start a timer
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    juce::File(home).deleteRecursively();
    return 0;
}
