#pragma once

// The host's message loop, run step by step by the commands that show the editor: the plug-in's
// window events, messages and timers all arrive through it (JUCE's VST3 hosting registers them
// with this loop). Message thread only.

#include <functional>

namespace aytumbo::host
{

// Runs the loop for at least `leastMs`, then until `done` holds, for at most `mostMs` in all
// (milliseconds of wall time). Returns done().
bool runLoopUntil(int leastMs, const std::function<bool()>& done, int mostMs);

// Runs the loop for `ms`.
void runLoopFor(int ms);

// Delivers whatever is waiting (the plug-in's window events and posted messages among them),
// until nothing is.
void runLoopUntilIdle();

} // namespace aytumbo::host
