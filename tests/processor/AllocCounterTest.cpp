// The allocation counter must see every way the audio path could allocate, or the no-allocation
// tests prove nothing; and it must sum the bytes each asks for, or the tests that bound what a
// load costs prove nothing.

#include "common/AllocCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>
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

TEST(AllocCounter, SumsTheBytesEachAllocatorIsAskedFor)
{
    // Sizes no other allocation on this thread would ask for by chance; each pointer leaves
    // through a volatile store so that no compiler leaves the call out.
    void* volatile seen = nullptr;
    const struct
    {
        const char* what;
        bool cAllocator;
        std::size_t bytes;
        void (*allocateAndFree)(void* volatile&);
    } cases[] = {
        {"malloc", true, 7001,
         [](void* volatile& p)
         {
             p = std::malloc(7001);
             std::free(p);
         }},
        {"calloc", true, 3 * 2333,
         [](void* volatile& p)
         {
             p = std::calloc(3, 2333);
             std::free(p);
         }},
        {"realloc", true, 100 + 9001,
         [](void* volatile& p)
         {
             p = std::malloc(100);
             p = std::realloc(p, 9001);
             std::free(p);
         }},
        {"aligned_alloc", true, 4096,
         [](void* volatile& p)
         {
             p = std::aligned_alloc(64, 4096);
             std::free(p);
         }},
        {"operator new", false, 5003,
         [](void* volatile& p)
         {
             p = new char[5003];
             delete[] static_cast<char*>(p);
         }},
    };
    for (const auto& c : cases)
    {
        if (c.cAllocator && !testalloc::countsCAllocator()) continue;
        SCOPED_TRACE(c.what);
        testalloc::ScopedAllocationCounter counter;
        c.allocateAndFree(seen);
        EXPECT_EQ(counter.bytes(), c.bytes);
    }
}
