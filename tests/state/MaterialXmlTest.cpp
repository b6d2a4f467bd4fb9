/*
 * Tests writeMaterialXml and readMaterialXml. They store a material's twelve modes as r, l and a
 * attributes per mode, then base_hz and base_decay, and read them back into any type with those
 * fields, whether plain arrays or std::array. The tests check attribute order and text form, and
 * bit-exact round trips over a wide exponent range. They also check that absent mode attributes
 * leave the target's values unchanged while absent base values become zero, and that non-finite
 * values are refused and counted in the returned number.
 */
#include "library/state/MaterialXml.h"
#include "StateFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

using namespace aytumbo;
using statetest::TestMaterial;

namespace
{
// The same fields in std::array form: the templates take either.
struct ArrayMaterial
{
    std::array<float, 12> ratio{}, decayMul{}, amp{};
    float baseHz = 0, baseDecay = 0;
};

// Compares bits, not values, so a round trip must also keep the sign of a zero.
bool bitEqual(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
} // namespace

TEST(MaterialXml, WritesTheAttributesModeByModeThenTheBaseValues)
{
    TestMaterial m = statetest::barLikeMaterial();
    m.ratio[1] = 2.756f;
    m.baseHz = 440.0f;
    juce::XmlElement e("PLAYED");
    writeMaterialXml(e, m);

    // Twelve modes with three attributes each plus two base values gives 38; mode 11 starts at
    // index 33.
    ASSERT_EQ(e.getNumAttributes(), 38);
    const char* firstNames[] = {"r0", "l0", "a0", "r1", "l1", "a1"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(e.getAttributeName(i), firstNames[i]);
    EXPECT_EQ(e.getAttributeName(33), "r11");
    EXPECT_EQ(e.getAttributeName(35), "a11");
    EXPECT_EQ(e.getAttributeName(36), "base_hz");
    EXPECT_EQ(e.getAttributeName(37), "base_decay");
    // The float is written through its double value, so 2.756f prints with extra digits, and whole
    // numbers keep a trailing .0.
    EXPECT_EQ(e.getStringAttribute("r1"), "2.75600004196167");
    EXPECT_EQ(e.getStringAttribute("a0"), "1.0");
    EXPECT_EQ(e.getStringAttribute("base_hz"), "440.0");
}

TEST(MaterialXml, RoundTripIsBitExact)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-40, 38);
    // Exponents from -40 to 38 reach values below float's smallest normal number without leaving
    // float range.
    auto value = [&] { return mantissa(rng) * std::pow(10.0f, (float)exponent(rng)); };
    for (int round = 0; round < 200; ++round)
    {
        TestMaterial m{};
        for (int i = 0; i < 12; ++i) m.ratio[i] = value(), m.decayMul[i] = value(), m.amp[i] = value();
        m.baseHz = value();
        m.baseDecay = value();
        juce::XmlElement e("YOURS");
        writeMaterialXml(e, m);

        ArrayMaterial back;
        // Zero means no value was refused.
        EXPECT_EQ(readMaterialXml(e, back), 0);
        for (int i = 0; i < 12; ++i)
        {
            EXPECT_TRUE(bitEqual(back.ratio[(size_t)i], m.ratio[i]));
            EXPECT_TRUE(bitEqual(back.decayMul[(size_t)i], m.decayMul[i]));
            EXPECT_TRUE(bitEqual(back.amp[(size_t)i], m.amp[i]));
        }
        EXPECT_TRUE(bitEqual(back.baseHz, m.baseHz));
        EXPECT_TRUE(bitEqual(back.baseDecay, m.baseDecay));
    }
}

TEST(MaterialXml, MissingModeValuesKeepTheStartMaterialAndBaseValuesFallToZero)
{
    juce::XmlElement e("PLAYED");
    e.setAttribute("r3", "9.5");
    e.setAttribute("a11", "0.25");

    TestMaterial m = statetest::barLikeMaterial();
    m.baseHz = 300.0f;
    m.baseDecay = 2.0f;
    const TestMaterial start = m;
    // Absent attributes are not counted as refused, so the result is still zero.
    EXPECT_EQ(readMaterialXml(e, m), 0);
    EXPECT_EQ(m.ratio[3], 9.5f);
    EXPECT_EQ(m.amp[11], 0.25f);
    EXPECT_EQ(m.ratio[2], start.ratio[2]);
    EXPECT_EQ(m.decayMul[3], start.decayMul[3]);
    EXPECT_EQ(m.baseHz, 0.0f);
    EXPECT_EQ(m.baseDecay, 0.0f);
}

TEST(MaterialXml, NonFiniteValuesAreRefusedAndCounted)
{
    juce::XmlElement e("PLAYED");
    e.setAttribute("r0", "nan");
    e.setAttribute("l5", "-inf");
    // 1e39 is above the largest float, about 3.4e38.
    e.setAttribute("a2", "1e39"); // finite as a double, not as a float
    e.setAttribute("base_hz", "inf");
    e.setAttribute("base_decay", "0.5");
    e.setAttribute("r1", "-3"); // finite values are taken as they are, even negative

    TestMaterial m = statetest::barLikeMaterial();
    const TestMaterial start = m;
    // Four are refused, namely r0, l5, a2 and base_hz; refused mode values keep their start, while
    // refused base_hz falls to zero.
    EXPECT_EQ(readMaterialXml(e, m), 4);
    EXPECT_EQ(m.ratio[0], start.ratio[0]);
    EXPECT_EQ(m.decayMul[5], start.decayMul[5]);
    EXPECT_EQ(m.amp[2], start.amp[2]);
    EXPECT_EQ(m.baseHz, 0.0f);
    EXPECT_EQ(m.baseDecay, 0.5f);
    EXPECT_EQ(m.ratio[1], -3.0f);
}
