#include "engine/snare/SnareLane.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"
#include "engine/snare/SnareVoices.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
constexpr double kGateFadeSeconds = 0.012;
constexpr float kGateOff = 0.999f;
} // namespace

SnareLane::SnareLane() noexcept
{
    gateCoeff = t60Coeff(kGateFadeSeconds, sampleRate);
    retargetRoom();
}

void SnareLane::retargetRoom() noexcept
{
    ReverbParams p;
    p.mix = room > 0.0f ? 1.0f : 0.0f; // the room is all wet; its level is `room`
    p.size = roomSize;
    p.decay = 0.55f;
    p.tone = 0.6f;
    p.predelay = 0.02f;
    p.shimmer = 0.0f;
    roomReverb.target = p;
}

void SnareLane::prepare(double rate)
{
    sampleRate = validRate(rate);
    for (auto& v : voices) v.sampleRate = sampleRate;
    retargetRoom(); // before the reverb's prepare, which takes the targets without a ramp
    roomReverb.prepare(sampleRate);
    roomReady = true;
    gateCoeff = t60Coeff(kGateFadeSeconds, sampleRate);
    gateEnv = 0.0;
    gateHold = 0;
}

void SnareLane::setRoom(const RoomParams& params) noexcept
{
    const bool wasOff = !(room > 0.0f);
    room = clampUnit(params.room);
    roomSize = clampUnit(params.size);
    gate = clampedOr(params.gate, 0.0f, 1.0f, 1.0f);
    retargetRoom();
    // Turning the room on must not ramp the reverb's mix up from 0: on the way its output would
    // still carry the dry signal, heard at the room level on top of the dry voices.
    if (wasOff && room > 0.0f) roomReverb.snap();
    gateCoeff = t60Coeff(kGateFadeSeconds, sampleRate);
}

void SnareLane::trigger(const SnareHit& hit, float velocity) noexcept
{
    voices[next].start(hit, velocity);
    next = (next + 1) % kVoices;
    gateEnv = 1.0;
    gateHold = int(std::pow(33.0, double(clampUnit(gate))) * 0.03 * sampleRate);
}

void SnareLane::render(float* left, float* right, int n) noexcept
{
    if (left == nullptr || n <= 0) return;

    const bool gateOn = gate < kGateOff;
    const bool roomOn = room > 0.0f && roomReady;
    const double roomLevel = double(room);
    double env = gateEnv;
    int hold = gateHold;

    for (int done = 0; done < n;)
    {
        const int m = std::min(kChunk, n - done);
        float* dry = scratch[0];
        float* wetL = scratch[1];
        float* wetR = scratch[2];
        std::fill(dry, dry + m, 0.0f);
        SnareVoice* const all[kVoices] = {&voices[0], &voices[1], &voices[2], &voices[3]};
        renderSnareVoices(all, kVoices, dry, m);
        std::copy(dry, dry + m, wetL);
        std::copy(dry, dry + m, wetR);
        // Runs while the room is off too, so that its mix can fade and it can bypass itself.
        if (roomReady) roomReverb.process(wetL, wetR, m);

        float* outL = left + done;
        float* outR = right != nullptr ? right + done : nullptr;
        for (int i = 0; i < m; ++i)
        {
            // The gate counts even with the room off, so turning the room on finds it in step.
            float roomGain = room;
            if (gateOn)
            {
                if (hold > 0)
                    --hold;
                else
                    env *= gateCoeff;
                roomGain = float(env * roomLevel);
            }
            if (roomOn)
            {
                outL[i] += dry[i] + wetL[i] * roomGain;
                if (outR != nullptr) outR[i] += dry[i] + wetR[i] * roomGain;
            }
            else
            {
                outL[i] += dry[i];
                if (outR != nullptr) outR[i] += dry[i];
            }
        }
        done += m;
    }
    gateEnv = env;
    gateHold = hold;
}

void SnareLane::reset() noexcept
{
    for (auto& v : voices) v.reset();
    roomReverb.clear();
    gateEnv = 0.0;
}

} // namespace aytumbo
