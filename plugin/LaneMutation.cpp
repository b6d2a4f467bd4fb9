// MUTATE, lane by lane: pushes the lane's snapshot into the content library's history, then draws
// each listed parameter afresh or nudges it, always inside its window (undo is the library's).
// Message thread only; every change is one host gesture through setParam. The draws come from
// the system random source, in the list's order, one draw at each step below.

#include "plugin/AyTumboProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace aytumbo;

namespace
{
// "m_wave" 95 plays the frames loaded from a sound file.
constexpr float kFileWave = 95.0f;

bool isStepped(const juce::RangedAudioParameter& p)
{
    return dynamic_cast<const juce::AudioParameterChoice*>(&p) != nullptr ||
           dynamic_cast<const juce::AudioParameterInt*>(&p) != nullptr;
}

// A choice or integer parameter: changes with probability 0.25 + 0.6 a to a uniformly drawn step.
// The MACHINE wave keeps a loaded file's wave with probability 0.7 even then, and never draws
// it while no file frames are loaded. Nothing when it is left alone.
std::optional<float> drawStep(const juce::RangedAudioParameter& p, bool machineWave, int fileFrames, float a,
                              juce::Random& random)
{
    if (random.nextFloat() > 0.25f + 0.6f * a) return std::nullopt;
    if (machineWave && p.convertFrom0to1(p.getValue()) >= kFileWave && random.nextFloat() < 0.7f)
        return std::nullopt;
    const int n = p.getNumSteps();
    const int m = std::max(n - 1, 1);
    int bound = m;
    if (machineWave && fileFrames == 0) bound = n - 1 > 1 ? n - 2 : 0;
    return float(random.nextInt(bound + 1)) / float(m);
}

// A float parameter: a jump anywhere in the window with probability 0.35 a, else a nudge of at
// most +-a around the current normalised value.
float drawFloat(float current, const RandomRange& range, float a, juce::Random& random)
{
    const bool jump = 0.35f * a > random.nextFloat();
    const float r = random.nextFloat();
    return jump ? range.lo + r * (range.hi - range.lo) : current + (2.0f * r - 1.0f) * a;
}
} // namespace

void AyTumboProcessor::randomizeLane(int lane, float amount)
{
    if (!isLane(lane)) return;
    const float a = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f; // NaN reads as 0
    contentLibrary.pushLaneHistory(lane); // METAL: also the material as it played before anything moved

    auto& random = juce::Random::getSystemRandom();
    for (const auto& range : laneRandomRanges(lane)) mutateParamInRange(range, a, random);

    if (lane == 3)
    {
        // "wave" and "stretch" may have moved: Yours is derived again now, so the timer does not
        // rebuild it (and drop the mutation) on its next tick.
        metalYours.deriveYours();
        const int kind = std::clamp(random.nextInt(7), 0, 6);
        metalYours.applyMutation(kind, std::clamp(a + 0.2f, 0.3f, 1.0f));
    }
    notifyEditor();
}

void AyTumboProcessor::mutateParamInRange(const RandomRange& range, float a, juce::Random& random)
{
    auto* p = parameters.getParameter(range.id);
    if (p == nullptr) return;

    // Tunes move by whole semitones (ties to even) and ignore the window: pitch is musical only
    // in steps, and the parameter's own range limits it.
    if (juce::String(range.id).endsWith("tune"))
    {
        const float move = std::nearbyint((2.0f * random.nextFloat() - 1.0f) * 12.0f * a);
        setParam(range.id, paramValue(range.id) + move);
        return;
    }

    float v = 0.0f;
    if (isStepped(*p))
    {
        const auto step = drawStep(*p, juce::String(range.id) == "m_wave", waveFileFrameCount(), a, random);
        if (!step.has_value()) return; // left alone: no gesture
        v = *step;
    }
    else
    {
        v = drawFloat(p->getValue(), range, a, random);
    }
    // A float outside its window (a preset may put it there) is brought inside even when amount
    // 0 leaves its nudge at 0.
    setParam(range.id, p->convertFrom0to1(std::clamp(v, range.lo, range.hi)));
}
