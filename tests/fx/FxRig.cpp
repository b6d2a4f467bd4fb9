/*
 * Builds test signals and drives an FxBus block by block. render cuts n samples into blocks that
 * cycle through the given sizes. It applies each settings change at its sample and refills
 * per-effect work buffers from the sends before each process call. The output is written straight
 * into the result.
 */
#include "FxRig.h"

#include "engine/dsp/Dsp.h"

#include <algorithm>
#include <cmath>

using namespace aytumbo;

namespace fxtest
{

Sends sendTo(int effect, const std::vector<float>& x)
{
    Sends s;
    s.left[size_t(effect)] = x;
    s.right[size_t(effect)] = x;
    return s;
}

FxBus preparedBus(const FxParams& p, double rate, int maxBlock)
{
    FxBus bus;
    bus.setParams(p);
    bus.prepare(rate, maxBlock);
    return bus;
}

Stereo render(FxBus& bus, FxParams p, const Sends& sends, size_t n, const std::vector<int>& blocks,
              const std::vector<Change>& changes)
{
    Stereo out{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    // The work buffers only need the longest block. blocks must not be empty, because the result
    // of max_element is dereferenced.
    const int longest = *std::max_element(blocks.begin(), blocks.end());
    std::array<std::vector<float>, kNumSendEffects> workL, workR;
    for (auto& w : workL) w.assign(size_t(longest), 0.0f);
    for (auto& w : workR) w.assign(size_t(longest), 0.0f);

    size_t pos = 0, nextChange = 0, blockIndex = 0;
    while (pos < n)
    {
        while (nextChange < changes.size() && changes[nextChange].at <= pos) p = changes[nextChange++].params;
        size_t m = std::min(size_t(blocks[blockIndex++ % blocks.size()]), n - pos);
        // The block is cut at the next change. For example, blocks {512} with a change at 700 give
        // 512, then 188, then 512 from sample 700 on.
        if (nextChange < changes.size()) m = std::min(m, changes[nextChange].at - pos);

        float* sl[kNumSendEffects];
        float* sr[kNumSendEffects];
        for (size_t e = 0; e < size_t(kNumSendEffects); ++e)
        {
            auto fill = [&](const std::vector<float>& src, std::vector<float>& dst)
            {
                // Samples past a send's end read as zero, so an empty vector sends silence.
                for (size_t k = 0; k < m; ++k) dst[k] = pos + k < src.size() ? src[pos + k] : 0.0f;
            };
            fill(sends.left[e], workL[e]);
            fill(sends.right[e], workR[e]);
            sl[e] = workL[e].data();
            sr[e] = workR[e].data();
        }
        bus.setParams(p);
        // Offsetting by pos makes each block write its own slice of the zero-filled result.
        bus.process(sl, sr, out.left.data() + pos, out.right.data() + pos, int(m));
        pos += m;
    }
    return out;
}

std::vector<float> impulse(size_t n, size_t at, float amplitude)
{
    std::vector<float> x(n, 0.0f);
    // An index at or past n leaves the signal silent.
    if (at < n) x[at] = amplitude;
    return x;
}

std::vector<float> sine(size_t n, double hz, float amplitude, double rate)
{
    std::vector<float> x(n);
    for (size_t k = 0; k < n; ++k) x[k] = amplitude * float(std::sin(kTwoPi * hz * double(k) / rate));
    return x;
}

std::vector<float> noise(size_t n, uint32_t seed, float amplitude)
{
    std::vector<float> x(n);
    for (auto& v : x) v = amplitude * float(noiseBipolar(xorshift32(seed)));
    return x;
}

FxParams plainParams()
{
    FxParams p;
    p.chorusDepth = 0.0f;
    p.tapeFeedback = 0.0f;
    p.tapeWow = 0.0f;
    p.delayFeedback = 0.0f;
    p.delaySpread = 0.0f;
    return p;
}

} // namespace fxtest
