#pragma once

// Drives an FxBus the way the processor does: per block, setParams with the block's settings,
// then process on fresh copies of the sends (the bus overwrites them) with a silent dry output.

#include "engine/fx/FxBus.h"

#include <array>
#include <cstddef>
#include <vector>

namespace fxtest
{

constexpr double kRate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

// Per effect a left and a right send signal; an empty vector is a silent send.
struct Sends
{
    std::array<std::vector<float>, aytumbo::kNumSendEffects> left, right;
};

// The same mono signal on both sides of one effect's send.
Sends sendTo(int effect, const std::vector<float>& x);

// Settings taking effect from sample `at` on (a block boundary in every split).
struct Change
{
    size_t at;
    aytumbo::FxParams params;
};

// A bus prepared on p (setParams first, as the processor's prepare does).
aytumbo::FxBus preparedBus(const aytumbo::FxParams& p, double rate = kRate, int maxBlock = 512);

// Renders n samples; block sizes cycle through `blocks`, cut at every change.
Stereo render(aytumbo::FxBus& bus, aytumbo::FxParams p, const Sends& sends, size_t n,
              const std::vector<int>& blocks = {512}, const std::vector<Change>& changes = {});

std::vector<float> impulse(size_t n, size_t at, float amplitude = 1.0f);
std::vector<float> sine(size_t n, double hz, float amplitude, double rate = kRate);
std::vector<float> noise(size_t n, uint32_t seed, float amplitude);

// Settings with every effect dry, fixed and short: feedback 0, wow 0, chorus depth 0.
aytumbo::FxParams plainParams();

} // namespace fxtest
