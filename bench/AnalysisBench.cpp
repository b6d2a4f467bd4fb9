// Speed of the message-thread work on a loaded sound: reading its file (at most 6, 10 or 20 s of a
// 30 s stereo file at 48 kHz), its analysis into a METAL material (a 2.5 s excerpt at 48 kHz,
// about 120 FFTs of 4096 points), its preparation for playing (2 s at 44.1 kHz to 48 kHz) and one
// mutation of a material. The time column is the cost of one call.

#include "library/analysis/MaterialMutation.h"
#include "library/analysis/PrepareSample.h"
#include "library/analysis/SoundAnalysis.h"
#include "library/samples/SoundFile.h"
#include "tests/samples/SoundFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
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

// 30 s of stereo at 48 kHz in integers of `bits` bits: the bar struck every half second, the right
// channel a quarter second behind the left, over a noise floor 60 dB down (so FLAC has a
// recording's detail to code, not silence).
soundfiles::Pcm recording(int bits)
{
    const std::vector<float> bar = barSound(48000.0);
    const double full = std::ldexp(1.0, bits - 1) - 1.0;
    uint32_t noise = 1;
    soundfiles::Pcm pcm;
    pcm.channels = 2;
    pcm.bits = bits;
    for (size_t i = 0; i < size_t(30 * 48000); ++i)
        for (size_t delay : {size_t(0), size_t(12000)})
        {
            noise = noise * 1664525u + 1013904223u;
            const double floor = 1e-3 * (double(noise >> 8) / double(1 << 24) - 0.5);
            const double x = std::clamp(0.7 * bar[(i + delay) % 24000] + floor, -1.0, 1.0);
            pcm.ints.push_back(int32_t(std::lround(full * x)));
        }
    return pcm;
}

// The files BM_ReadSoundFile reads, written once into a folder of their own under /tmp (never a
// user's folder) and removed when the program ends.
class BenchSounds
{
public:
    struct Sound
    {
        const char* label;
        juce::File file;
    };

    BenchSounds()
    {
        std::string dir = "/tmp/aytumbo-bench-sounds-XXXXXX";
        if (mkdtemp(dir.data()) == nullptr) return;
        folder = dir;
        const juce::File at(dir);
        const soundfiles::Pcm pcm16 = recording(16), pcm24 = recording(24);
        const auto saved = [&at](const char* name, const soundfiles::Bytes& bytes) {
            return soundfiles::saveBytes(at.getChildFile(name), bytes) ? at.getChildFile(name) : juce::File();
        };
        const auto flac = [&at](const char* name, const soundfiles::Pcm& pcm, bool length)
        {
            const auto file = at.getChildFile(name);
            if (!soundfiles::encodeFlac(file, pcm, 48000)) return juce::File();
            if (!length) soundfiles::claimFlacFrames(file, 0); // STREAMINFO: total samples unknown
            return file;
        };
        sounds = {
            {"WAV 16-bit", saved("16.wav", soundfiles::wavFile(pcm16, 48000))},
            {"WAV 24-bit", saved("24.wav", soundfiles::wavFile(pcm24, 48000))},
            {"AIFF 24-bit", saved("24.aiff", soundfiles::aiffFile(pcm24, 48000))},
            {"FLAC 16-bit", flac("16.flac", pcm16, true)},
            {"FLAC 24-bit", flac("24.flac", pcm24, true)},
            {"FLAC 16-bit, no length", flac("16-unknown.flac", pcm16, false)},
            {"FLAC 24-bit, no length", flac("24-unknown.flac", pcm24, false)},
        };
    }

    ~BenchSounds()
    {
        std::error_code ignored; // a folder left in /tmp is no reason to fail the run
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    const Sound* at(int64_t index) const
    {
        return index >= 0 && size_t(index) < sounds.size() ? &sounds[size_t(index)] : nullptr;
    }

private:
    std::string folder;
    std::vector<Sound> sounds;
};

const BenchSounds& benchSounds()
{
    static const BenchSounds sounds;
    return sounds;
}

// Arguments: the format (BenchSounds' order) and the cap in seconds.
void BM_ReadSoundFile(benchmark::State& state)
{
    const BenchSounds::Sound* sound = benchSounds().at(state.range(0));
    const auto cap = double(state.range(1));
    if (sound == nullptr || !aytumbo::readSoundFile(sound->file, cap).ok)
    {
        state.SkipWithError("the file was not written or not read");
        return;
    }
    state.SetLabel(sound->label);
    for (auto _ : state) benchmark::DoNotOptimize(aytumbo::readSoundFile(sound->file, cap));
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

BENCHMARK(BM_ReadSoundFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {6, 10, 20}})
    ->ArgNames({"format", "cap_s"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaterialFromSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutateMaterial)->Unit(benchmark::kMicrosecond);
