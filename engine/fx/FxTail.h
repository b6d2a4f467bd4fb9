#pragma once

// How long the effects ring after the input stops, for the host's tail length.

#include "engine/fx/FxParams.h"

namespace aytumbo
{

// Time for echoes of spacing `seconds` and loop gain `gain` to fall 100 dB; one spacing when the
// gain is 0.01 or less. The gain counts as at most 0.99.
double echoTailSeconds(double seconds, double gain) noexcept;

// Tail estimate in seconds, 6..120, from the block's effect settings and the three reverb-like
// lane settings: "space" (the MACHINE space amount; its reverb rings when 0.6 x space > 0),
// "space_decay" and "s_room" (the SNARE room, which rings at decay 0.55 when above 0). The
// longest of the delay, tape, reverb, space and room tails (at least 4 s), plus 2 s.
// Any thread; no allocation.
double fxTailSeconds(const FxParams& p, float space, float spaceDecay, float sRoom) noexcept;

} // namespace aytumbo
