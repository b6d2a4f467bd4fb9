/*
 * Builds the options a run uses from the pop-up's raw ones; style and the two half switches pass
 * through untouched.
 */
#include "generator/GeneratorOptions.h"

#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo::seq
{
namespace
{
float amount(float value, float fallback)
{
    return clampedOr(value, 0.0f, 1.0f, fallback);
}
} // namespace

GeneratorOptions sanitised(const GeneratorOptions& options)
{
    const GeneratorOptions defaults;
    GeneratorOptions o = options;
    // std::clamp to 1..32: steps of 40 become 32, and 0 becomes 1.
    o.steps = std::clamp(options.steps, kMinGeneratedSteps, kMaxGeneratedSteps);
    // Tempo gets no range limit here.
    o.tempo = finiteOr(options.tempo, defaults.tempo);
    o.busy = amount(options.busy, defaults.busy);
    o.flying = amount(options.flying, defaults.flying);
    o.wild = amount(options.wild, defaults.wild);
    return o;
}

} // namespace aytumbo::seq
