/*
 * Renders the lane in chunks of up to kChunk samples. Each chunk sums the six voices into a mono
 * buffer, optionally sample-and-hold crushes it, copies it to a second channel and passes both
 * through the space reverb, then adds them into the caller's buffers. Triggers take voices in
 * strict rotation, so a new hit can cut off a voice that is still sounding. prepare sets the rate
 * and the reverb before render runs. setBlockSettings supplies the crush amount and reverb target
 * that render reads. The crusher's held value and phase carry over between chunks and blocks.
 */
#include "engine/machine/MachineLane.h"

#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

MachineLane::MachineLane()
{
    // Voices start at the lane's default 48000 Hz rate until prepare gives them the host's rate.
    for (MachineVoice& v : voices) v.prepare(sampleRate);
}

void MachineLane::prepare(double rate)
{
    sampleRate = validRate(rate);
    for (MachineVoice& v : voices)
    {
        v.prepare(sampleRate);
        v.reset();
    }
    spaceReverb.prepare(sampleRate);
    tailCount = 0;
    held = holdPhase = 0.0;
}

void MachineLane::setBlockSettings(float crushAmount, float spaceAmount, float spaceSize, float spaceDecay,
                                   float shimmer) noexcept
{
    crush = clampUnit(crushAmount);
    // The 0.6 factor caps the wet mix: a space of 1 gives a mix of 0.6.
    space = ReverbParams{0.6f * clampUnit(spaceAmount),
                         clampUnit(spaceSize),
                         clampUnit(spaceDecay),
                         0.6f,
                         0.05f,
                         clampUnit(shimmer)};
    spaceReverb.target = space;
}

void MachineLane::trigger(const MachineHit& hit, float velocity) noexcept
{
    voices[next].start(hit, velocity);
    // The index wraps after the last voice: (5 + 1) % 6 = 0.
    next = (next + 1) % kVoices;
}

void MachineLane::reset() noexcept
{
    for (MachineVoice& v : voices) v.reset();
    spaceReverb.clear();
    tailCount = 0;
    held = holdPhase = 0.0;
}

void MachineLane::render(float* left, float* right, int n) noexcept
{
    // The reverb keeps running this long after the space goes to 0, so its mix glides out.
    const int tailLength = int(0.3 * sampleRate);

    // Splitting keeps each pass within the kChunk-sized scratch arrays: n = 600 runs as 256, 256
    // and 88.
    for (int done = 0; done < n;)
    {
        const int m = std::min(kChunk, n - done);
        float* mono = scratch[0];
        float* other = scratch[1];
        std::fill(mono, mono + m, 0.0f);
        MachineVoice* const all[kVoices] = {&voices[0], &voices[1], &voices[2],
                                            &voices[3], &voices[4], &voices[5]};
        renderMachineVoices(all, kVoices, mono, m, voiceScratch);

        if (crush > 0.0f)
        {
            // Sample-and-hold at 48000 x (4000 / 48000)^c Hz, whatever the host's rate, onto steps
            // of 1 / 2^(15 - 13c): inaudible near 0, 4000 Hz in steps of 0.25 at 1. Written so, the
            // step is (4000 / sr)^c to the bit at 48 kHz.
            const double c = clampUnit(crush);
            // Worked at c = 0.5 and 48 kHz: levels = 2^8.5 ≈ 362 and step = (1/12)^0.5 ≈ 0.289, so
            // a new value is taken about every 3.5 samples. At 96 kHz the step halves, which keeps
            // the hold rate the same in Hz.
            const double levels = std::exp2(15.0 - 13.0 * c);
            const double step = std::pow(4000.0 / 48000.0, c) * (48000.0 / sampleRate);
            double h = held, phase = holdPhase;
            for (int i = 0; i < m; ++i)
            {
                phase += step;
                if (phase >= 1.0)
                {
                    phase = wrapPhase(phase);
                    // The input is clamped to -1..1 before quantising, so louder peaks hold at the
                    // outermost level.
                    h = std::round(levels * std::clamp(double(mono[i]), -1.0, 1.0)) / levels;
                }
                mono[i] = float(h);
            }
            // Saving the value and phase lets a hold that spans a chunk boundary continue without
            // a jump.
            held = h;
            holdPhase = phase;
        }

        // Both channels start as the same mono signal; only the reverb makes them differ.
        std::copy(mono, mono + m, other);
        if (space.mix > 0.0f)
        {
            // Any nonzero mix restarts the tail, so each later drop to 0 gets a full tail.
            tailCount = 0;
            spaceReverb.process(mono, other, m);
        }
        else if (tailCount < tailLength)
        {
            spaceReverb.process(mono, other, m);
            tailCount += m;
            // Once the tail has run out, the reverb is cleared and skipped, and the dry mono goes
            // to both sides unchanged.
            if (tailCount >= tailLength) spaceReverb.clear();
        }

        for (int i = 0; i < m; ++i)
        {
            // The lane adds into the caller's buffers rather than overwriting them, so other lanes
            // can share them.
            left[done + i] += mono[i];
            right[done + i] += other[i];
        }
        done += m;
    }
}

} // namespace aytumbo
