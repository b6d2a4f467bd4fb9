// Entry point of the test programs that use JUCE: every one gets a private, empty HOME before
// anything that could create a processor, and JUCE's message manager for the processors' timers.
// X errors are counted and ignored, as in the host: without a window manager Xvfb refuses some
// of the properties JUCE sets on a new window.
#include "common/PrivateHome.h"
#include "tools/ScreenGrab.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    testhome::PrivateHome home;
    if (!home.made()) return 2;

    testing::InitGoogleTest(&argc, argv);
    aytumbo::host::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
