// Test entry point: every test program gets a private, empty HOME before anything that could
// create a processor (which reads and writes the user's application-data folder), and JUCE's
// message manager for the processors' timers. X errors are counted and ignored, as in the host:
// without a window manager Xvfb refuses some of the properties JUCE sets on a new window.
#include "tools/ScreenGrab.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string dir = "/tmp/aytumbo-test-home-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return 2;
    setenv("HOME", dir.c_str(), 1);

    testing::InitGoogleTest(&argc, argv);
    aytumbo::host::ignoreXErrors();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File(dir).deleteRecursively();
    return result;
}
