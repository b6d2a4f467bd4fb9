// The allocation counter must see every way the audio path could allocate, or the no-allocation
// tests prove nothing.

#include "common/AllocCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

TEST(AllocCounter, SeesOperatorNewAndJuceContainers)
{
    {
        testalloc::ScopedAllocationCounter counter;
        std::vector<int> v(100);
        // The address leaves through a volatile store: otherwise Clang may leave out an
        // allocation nobody looks at, and the counter would have nothing to see.
        int* volatile seen = v.data();
        (void)seen;
        EXPECT_GE(counter.count(), 1);
    }
    {
        juce::MidiBuffer midi;
        testalloc::ScopedAllocationCounter counter;
        for (int i = 0; i < 100; ++i) midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), i);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        EXPECT_GE(counter.count(), 1); // MidiBuffer grows through std::realloc
#endif
    }
}
