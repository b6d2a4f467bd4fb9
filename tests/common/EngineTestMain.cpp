// Entry point of the engine's test programs: GoogleTest alone, without JUCE, under a private
// HOME like every test program (the engine reads no files, but nothing it calls may reach the
// real user's folders either).
#include "common/PrivateHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testhome::PrivateHome home;
    if (!home.made()) return 2;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
