/*
 * Checks the library's number text helpers against JUCE itself. numberText must give exactly the
 * text that XmlElement::setAttribute writes for a double. readDoubleText and readIntText must give
 * what juce::String's getDoubleValue and getIntValue give, also when reading only a pointer range
 * inside a longer text. The attribute readers must turn a missing or non-finite value into an
 * empty optional or the caller's default. A random sweep of float bit patterns checks that writing
 * and reading back loses nothing.
 */
#include "library/state/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>

using namespace aytumbo;

TEST(NumberText, WritesDoublesAsXmlAttributesDo)
{
    // Whole numbers keep a ".0", large and small magnitudes switch to an exponent form with a
    // mantissa of at least one decimal, and floats widened to double show the double's digits:
    // (double)0.3f gives "0.300000011920929", not "0.3".
    const std::vector<std::pair<double, const char*>> cases = {
        {120.0, "120.0"},
        {0.0, "0.0"},
        {16.0, "16.0"},
        {-3.0, "-3.0"},
        {(double)0.4499998092651367f, "0.4499998092651367"},
        {(double)1400.001586914062f, "1400.001586914062"},
        {(double)0.3f, "0.300000011920929"},
        {1.0e6, "1.0e6"},
        {-2.5e7, "-2.5e7"},
        {123456789.0, "1.23456789e8"},
        {1.0e-5, "1.0e-5"},
        {2.5e-6, "2.5e-6"},
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(numberText(value), text) << text;
        juce::XmlElement e("E");
        e.setAttribute(juce::Identifier("v"), value);
        // The same value written through JUCE's own double overload must give identical text, so
        // files written either way read the same.
        EXPECT_EQ(numberText(value), e.getStringAttribute("v")) << text;
        // The read-back is compared as float, because these values only need to keep float
        // precision.
        EXPECT_EQ((float)readDoubleText(numberText(value)), (float)value) << text;
    }
}

TEST(NumberText, EveryFloatReadsBackBitExact)
{
    // A fixed seed makes the 20000 patterns the same on every run, so a failure can be replayed.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    int checked = 0;
    while (checked < 20000)
    {
        const std::uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, 4);
        // NaN and infinity patterns are skipped without counting, so exactly 20000 finite floats
        // are checked.
        if (!std::isfinite(f)) continue;
        const auto back = static_cast<float>(readDoubleText(numberText((double)f)));
        std::uint32_t bb;
        std::memcpy(&bb, &back, 4);
        // ASSERT stops at the first mismatch and prints the text that failed to read back.
        ASSERT_EQ(bb, b) << numberText((double)f);
        ++checked;
    }
}

TEST(NumberText, ReadsDoublesAsJuceDoes)
{
    // Each text covers a corner of JUCE's parser: leading blanks, an explicit sign, no digits,
    // trailing junk, a missing integer part, a bare "e", a hex prefix, a comma decimal, and digit
    // counts beyond double precision.
    const char* same[] = {"1.5",
                          "  -2e3",
                          "+4",
                          "abc",
                          "",
                          "1.5xyz",
                          ".5",
                          "-.25e-2",
                          "1e",
                          "0x10",
                          "1,5",
                          "  \t7",
                          "12345678901234567890123",
                          "0.000000000000000000001"};
    for (const char* t : same)
        EXPECT_EQ(readDoubleText(juce::String(t)), juce::String(t).getDoubleValue()) << t;

    EXPECT_TRUE(std::isnan(readDoubleText(juce::String("nan"))));
    EXPECT_EQ(readDoubleText(juce::String("-inf")), -INFINITY);
    EXPECT_EQ(readDoubleText(juce::String("1e999")), INFINITY);
    // Exponents whose digits overflow JUCE's int accumulator.
    EXPECT_EQ(readDoubleText(juce::String("1e99999999999")), INFINITY);
    EXPECT_EQ(readDoubleText(juce::String("-1e+99999999999")), -INFINITY);
    // An exponent far below the smallest double underflows to zero instead of overflowing the
    // accumulator into a wrong sign.
    EXPECT_EQ(readDoubleText(juce::String("1e-99999999999")), 0.0);
    // JUCE gives infinity for any exponent beyond 309, even on a zero mantissa.
    EXPECT_EQ(readDoubleText(juce::String("0e99999999999")), juce::String("0e999").getDoubleValue());
    // Leading zeros in the exponent do not count toward its size: the exponent is still 2, so the
    // result is 100.
    EXPECT_EQ(readDoubleText(juce::String("1e000000000000002")), 100.0);

    // A range inside a longer text reads only that range.
    const char* text = "0.25 0.75";
    // Only the three characters "0.2" are read, so the result is 0.2, not 0.25.
    EXPECT_EQ(readDoubleText(text, text + 3), 0.2);
    // An empty range reads as 0 rather than running on into the text that follows it.
    EXPECT_EQ(readDoubleText(text + 4, text + 4), 0.0);
}

TEST(NumberText, ReadsIntsAsJuceDoes)
{
    // The wrapping cases follow from keeping the low 32 bits: 4294967396 is 2^32 + 100, so 100
    // remains, and 2^63 - 1 has all low bits set, which reads as -1.
    const std::vector<std::pair<const char*, int>> cases = {
        {"42", 42},
        {"  -7", -7},
        {"\t\v3", 3},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"- 4", 0},
        {"--4", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MIN},      // the low 32 bits
        {"4294967396", 100},          // likewise
        {"99999999999999999999", -1}, // saturates at 2^63 - 1 first
        {"-99999999999999999999", 0}, // -2^63
        {"00000000000000000000000000000000012", 12},
    };
    for (const auto& [text, value] : cases)
    {
        EXPECT_EQ(readIntText(juce::String(text)), value) << text;
        // Each text is also checked against getIntValue directly, so the table itself cannot drift
        // from JUCE's behaviour.
        EXPECT_EQ(readIntText(juce::String(text)), juce::String(text).getIntValue()) << text;
    }

    // A range inside a longer text reads only that range: an empty field is 0, not the next one.
    const char* text = "1  2";
    EXPECT_EQ(readIntText(text + 2, text + 2), 0);
    // The range holds only a blank, so the result is 0 even though "2" comes right after the
    // range.
    EXPECT_EQ(readIntText(text + 1, text + 2), 0);
    EXPECT_EQ(readIntText(text, text + 1), 1);
}

TEST(NumberText, AttributeReadersReportMissingAndNonFiniteValues)
{
    juce::XmlElement e("E");
    e.setAttribute("ok", "2.5");
    e.setAttribute("empty", "");
    e.setAttribute("nan", "nan");
    e.setAttribute("inf", "-inf");
    e.setAttribute("huge", "1e400");
    e.setAttribute("n", " 12x");

    EXPECT_EQ(readFiniteAttribute(e, "ok"), 2.5);
    // An empty attribute is present and reads as the finite value 0, so it gives a value rather
    // than an empty optional.
    EXPECT_EQ(readFiniteAttribute(e, "empty"), 0.0);
    for (const char* name : {"missing", "nan", "inf", "huge"})
    {
        EXPECT_FALSE(readFiniteAttribute(e, name).has_value()) << name;
        // readDoubleAttribute falls back to its default exactly where readFiniteAttribute gives
        // nothing.
        EXPECT_EQ(readDoubleAttribute(e, name, 9.0), 9.0) << name;
    }
    EXPECT_EQ(readIntAttribute(e, "n", -1), 12);
    // The int reader stops at the decimal point, so "2.5" gives 2.
    EXPECT_EQ(readIntAttribute(e, "ok", -1), 2);
    EXPECT_EQ(readIntAttribute(e, "missing", -1), -1);
}
