#include "engine/Dsp.h"

#include <gtest/gtest.h>

using namespace aytumbo;

TEST(Dsp, FastSinKnownValues)
{
    EXPECT_DOUBLE_EQ(fastSin(0.125), 0.7078125);
    EXPECT_NEAR(fastSin(0.25), 1.0, 1e-12);
    EXPECT_NEAR(fastSin(0.75), -1.0, 1e-12);
    EXPECT_EQ(fastSin(0.0), 0.0);
    EXPECT_NEAR(fastSin(0.5), 0.0, 1e-12);
    EXPECT_FLOAT_EQ(fastSin(0.125f), 0.7078125f);
}
