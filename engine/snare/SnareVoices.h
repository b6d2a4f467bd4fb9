#pragma once

// The SNARE voices of a lane rendered side by side, up to four at a time, one voice per vector
// lane. Each voice does the same arithmetic in the same order as when it renders alone, and the
// voices' samples are added to the output in list order, so the sum rounds as voice after voice
// does: the result is the same to the bit, in about a quarter of the time.

#include "engine/snare/SnareVoice.h"

namespace aytumbo
{

// Adds n samples of each active voice among voices[0..count-1] into `out` (mono), in list order,
// exactly as calling render on each in turn does (a voice that falls silent is reset). Null and
// inactive voices add nothing. Audio thread, no allocation.
void renderSnareVoices(SnareVoice* const* voices, int count, float* out, int n) noexcept;

} // namespace aytumbo
