#include "HostLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The Linux message loop's single step (juce_linux_Messaging.cpp); JUCE's public loop runs until
// it is told to stop for good.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace aytumbo::host
{

bool runLoopUntil(int leastMs, const std::function<bool()>& done, int mostMs)
{
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    const double start = now();
    for (;;)
    {
        const double elapsed = now() - start;
        if (elapsed >= leastMs)
        {
            if (done()) return true;
            if (elapsed >= mostMs) return false;
        }
        // A slice of the loop between two looks at `done`, which may ask the X server.
        const double sliceEnd = now() + 10.0;
        while (now() < sliceEnd)
            if (!juce::dispatchNextMessageOnSystemQueue(true)) juce::Thread::sleep(1);
    }
}

void runLoopFor(int ms)
{
    const auto always = [] { return true; };
    runLoopUntil(ms, always, ms);
}

void runLoopUntilIdle()
{
    // Bounded: a plug-in whose messages post more messages without end still lets the host on.
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

} // namespace aytumbo::host
