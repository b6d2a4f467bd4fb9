/*
 * Runs the BODY lane: trigger blends each note's hit and posts it to the engine with its lane
 * time. render runs the engine in chunks, adds the sample player's output, passes each chunk
 * through the growl and advances the lane clock.
 */
#include "engine/body/BodyLane.h"

#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

BodyLane::BodyLane()
{
    prepare(48000.0);
}

void BodyLane::prepare(double rate)
{
    sampleRate = validRate(rate);
    clock = 0.0;
    noiseSeed = kNoiseSeed;
    // The random source calls back into this lane, and resetting noiseSeed above makes every
    // prepare replay the same noise.
    engine = std::make_unique<DrumEngine>(sampleRate, [this] { return nextRandom(); });
    growl.prepare(sampleRate);
}

double BodyLane::nextRandom() noexcept
{
    return noiseUnit(xorshift32(noiseSeed));
}

void BodyLane::trigger(const BodyHit& hit, float velocity, int sampleOffset) noexcept
{
    const int offset = std::max(sampleOffset, 0);
    DrumMessage message;
    message.type = DrumMessage::kNote;
    message.time = clock + double(offset) / sampleRate;
    message.hit = blendBodyHit(hit, double(velocity));
    engine->post(message);
    // The growl hold opens at the same offset and lasts for the blended hit's decay.
    growl.addHold(offset, message.hit.decay);
}

void BodyLane::noteSampleHit(int sampleOffset, double seconds) noexcept
{
    growl.addHold(std::max(sampleOffset, 0), std::max(finiteOr(seconds, 0.02), 0.02));
}

void BodyLane::render(float* laneBuffer, int n, const float* sampleBuffer) noexcept
{
    if (laneBuffer == nullptr || n <= 0) return;
    growl.beginBlock();
    for (int i0 = 0; i0 < n; i0 += kChunk)
    {
        const int m = std::min(kChunk, n - i0);
        std::fill(chunk, chunk + m, 0.0f);
        engine->render(chunk, m, clock);
        if (sampleBuffer != nullptr)
            for (int j = 0; j < m; ++j) chunk[j] += sampleBuffer[i0 + j];
        growl.processChunk(chunk, laneBuffer + i0, m, i0);
        // The clock advances per chunk, so the next engine call's block time matches its first
        // sample.
        clock += double(m) / sampleRate;
    }
    growl.endBlock(n);
}

void BodyLane::reset() noexcept
{
    DrumMessage kill;
    kill.type = DrumMessage::kKill;
    engine->post(kill);
    growl.reset();
    growl.clearHolds();
}

} // namespace aytumbo
