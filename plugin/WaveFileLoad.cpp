// The MACHINE wave frames from a sound file as the processor serves them: the user's load, the
// install that selects them, the caption and the frames the editor's wave views draw, and the
// MWAVE element of states and MACHINE presets. Message thread (state reads on a host thread).

#include "engine/waves/FramesFromSound.h"
#include "library/files/SafeNames.h"
#include "library/samples/SoundFile.h"
#include "library/state/StateSections.h"
#include "library/files/XmlGuard.h"
#include "plugin/AyTumboProcessor.h"

#include <new>

using namespace aytumbo;

namespace
{
constexpr int kUserWave = 95;         // "m_wave" value that plays the loaded frames
constexpr int kViewFrames = 16;       // frames of a wave view
constexpr double kLoadSeconds = 20.0; // read from the start of a file; frames spread over it
constexpr int kLoadFrames = 32;       // frames a user's load cuts
const char* const kCornerIds[4] = {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"};

// A corner's material from the raw parameter value: -1 for the textures (0..3) and anything
// below, 20 for anything above.
int waveMaterial(float raw)
{
    if (!(raw >= float(kMachineFromFile))) return -1;
    return int(std::min(raw, float(kMachineLastMaterial)));
}
} // namespace

bool AyTumboProcessor::loadWaveFile(const juce::File& file)
{
    // The reader bounds the channels and the length before it allocates and fails cleanly when
    // memory runs out; cutting allocates the frames and, at very high rates, a large lag table.
    const SoundFile read = readSoundFile(file, kLoadSeconds);
    if (!read.ok) return false;
    std::vector<float> frames;
    double hz = 0.0;
    int count = 0;
    try
    {
        count = framesFromSound(read.samples, read.sampleRate, frames, kLoadFrames, &hz);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (count <= 0) return false;
    installWaveFileFrames(frames, count, fileStem(file), validXmlText(file.getFullPathName()), hz);
    return true;
}

void AyTumboProcessor::installWaveFileFrames(const std::vector<float>& frames, int frameCount,
                                             const juce::String& name, const juce::String& path, double hz)
{
    {
        const juce::ScopedLock lock(contentLock);
        const size_t held = frames.size() / size_t(WaveFileFrames::kFrameSamples);
        if (frameCount <= 0 || held == 0) return;
        waveFile.install(frames.data(), frames.size(), frameCount, name, path, hz);
    }
    setParam("m_wave", float(kUserWave));

    for (const char* id : kCornerIds)
        if (int(paramValue(id)) == kMachineFromFile) return;
    const bool right = paramValue("m_x") >= 0.5f;
    const bool bottom = paramValue("m_y") >= 0.5f;
    setParam(kCornerIds[(bottom ? 2 : 0) + (right ? 1 : 0)], float(kMachineFromFile));
}

juce::String AyTumboProcessor::waveFileText() const
{
    const juce::ScopedLock lock(contentLock);
    const int count = waveFile.shownCount();
    if (count <= 0) return "No file loaded";
    const double hz = waveFile.hz();
    return "\"" + waveFile.name() + "\"  " + juce::String(count) + " frames" +
           (hz > 0.0 ? "  (" + juce::String(juce::roundToInt(hz)) + " Hz)" : juce::String("  (no pitch)"));
}

int AyTumboProcessor::waveFileFrameCount() const
{
    const juce::ScopedLock lock(contentLock);
    return waveFile.shownCount();
}

std::vector<float> AyTumboProcessor::materialFrames(int material, int& frameCount)
{
    frameCount = 0;
    if (material >= kMachineFirstFamily && material <= kMachineLastMaterial)
    {
        const float* first = materialFrame(material - kMachineFirstFamily, 0);
        frameCount = kMaterialFrameCount;
        return {first, first + size_t(kMaterialFrameCount) * kFrameSize};
    }
    if (material != kMachineFromFile) return {};

    const float wave = paramValue("m_wave");
    const juce::ScopedLock lock(contentLock);
    const int count = waveFile.shownCount();
    if (wave >= float(kUserWave) && count > 0)
    {
        frameCount = count;
        return {waveFile.shownFrames(), waveFile.shownFrames() + size_t(count) * kFrameSize};
    }
    const float* bank =
        normalisedWaves.data() + size_t(std::clamp(int(wave), 0, kBankWaveCount - 1)) * kFrameSize;
    frameCount = 1;
    return {bank, bank + kFrameSize};
}

std::vector<float> AyTumboProcessor::machineMorphFrames(int& frameCount)
{
    frameCount = 0;
    float x = 0.0f, y = 0.0f;
    laneDot(kMachine, x, y);
    const double weights[4] = {(1.0 - x) * (1.0 - y), x * (1.0 - y), (1.0 - x) * y, double(x) * y};

    std::vector<double> sum(size_t(kViewFrames) * kFrameSize, 0.0);
    double total = 0.0;
    for (int corner = 0; corner < 4; ++corner)
    {
        const int material = waveMaterial(paramValue(kCornerIds[corner]));
        if (material < 0) continue;
        int count = 0;
        const auto frames = materialFrames(material, count);
        if (count <= 0) continue;
        total += weights[corner];
        for (int k = 0; k < kViewFrames; ++k)
        {
            // 16 family frames map one to one, loaded frames spread over 16, one bank wave repeats.
            const int source = k * (count - 1) / (kViewFrames - 1);
            for (int s = 0; s < kFrameSize; ++s)
                sum[size_t(k * kFrameSize + s)] += weights[corner] * frames[size_t(source * kFrameSize + s)];
        }
    }
    if (total <= 1e-4) return {};
    frameCount = kViewFrames;
    std::vector<float> out(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) out[i] = float(sum[i] / total);
    return out;
}

bool AyTumboProcessor::installWaveXml(const juce::XmlElement& mwave)
{
    const auto frames = readWaveFramesXml(mwave);
    if (!frames) return false;
    installWaveFrames(*frames);
    return true;
}

void AyTumboProcessor::installWaveFrames(const WaveFrames& frames)
{
    const juce::ScopedLock lock(contentLock);
    waveFile.install(frames.samples.data(), frames.samples.size(), frames.frameCount, frames.name,
                     frames.path, frames.hz);
}

void AyTumboProcessor::writeWaveXml(juce::XmlElement& parent)
{
    const int count = waveFile.shownCount();
    if (count <= 0) return;
    writeWaveFramesXml(*parent.createNewChildElement("MWAVE"), waveFile.name(), waveFile.path(),
                       waveFile.hz(), waveFile.shownFrames(), count);
}
