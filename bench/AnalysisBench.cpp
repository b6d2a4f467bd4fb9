// Speed of the message-thread work on a loaded sound: its analysis into a METAL material (a
// 2.5 s excerpt at 48 kHz, about 120 FFTs of 4096 points), its preparation for playing (2 s at
// 44.1 kHz to 48 kHz) and one mutation of a material. The time column is the cost of one call.

#include "library/analysis/MaterialMutation.h"
#include "library/analysis/PrepareSample.h"
#include "library/analysis/SoundAnalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// A struck bar: five decaying partials, 3 s long.
std::vector<float> barSound(double rate)
{
    const double hz[] = {220.0, 606.3, 1188.9, 1965.3, 2934.8};
    std::vector<float> x(size_t(3.0 * rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = double(i) / rate;
        double v = 0.0;
        for (int k = 0; k < 5; ++k)
            v += std::exp(-t * (2.0 + 3.0 * k)) * std::sin(6.283185307179586 * hz[k] * t) / (1.0 + k);
        x[i] = float(0.5 * v);
    }
    return x;
}

void BM_MaterialFromSound(benchmark::State& state)
{
    const std::vector<float> sound = barSound(48000.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(aytumbo::materialFromSound(sound, 48000.0, 40.0f, 12000.0f, 2.5f));
}

void BM_PrepareSample(benchmark::State& state)
{
    const std::vector<float> sound = barSound(44100.0);
    for (auto _ : state) benchmark::DoNotOptimize(aytumbo::prepareSample(sound, 44100.0, 48000.0, 2.0f));
}

void BM_MutateMaterial(benchmark::State& state)
{
    const aytumbo::MetalMaterial plate = aytumbo::makeMaterial(aytumbo::kMaterialPlate, 1);
    uint32_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(aytumbo::mutateMaterial(plate, seed += 2, 0.7f, aytumbo::kMutateWeirder));
}
} // namespace

BENCHMARK(BM_MaterialFromSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutateMaterial)->Unit(benchmark::kMicrosecond);
