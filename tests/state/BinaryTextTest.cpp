/*
 * Tests the text form of binary data that writeBinaryText writes and isValidBinaryText and
 * readBinaryText check and read: a decimal byte count, a dot, then six-bit characters, the same
 * form JUCE's MemoryBlock base64 uses. The round-trip test covers every small size and confirms
 * that reading refuses a maximum one byte below the real count. Each malformed string must fail
 * both the check and the read, and a failed read must leave the output block as it was.
 */
#include "library/state/BinaryText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace aytumbo;

TEST(BinaryText, UsesJucesCountDotSixBitForm)
{
    const unsigned char ff = 0xFF, zero = 0x00;
    // 0xFF: the low six bits (63, "+") first, then the remaining two bits padded (3, "C").
    EXPECT_EQ(writeBinaryText(&ff, 1), "1.+C");
    EXPECT_EQ(writeBinaryText(&zero, 1), "1...");
    EXPECT_EQ(writeBinaryText(nullptr, 0), "0.");
    const unsigned char abc[] = {'a', 'b', 'c'};
    // For ordinary data the output must match JUCE's own encoding character for character.
    EXPECT_EQ(writeBinaryText(abc, 3), juce::MemoryBlock(abc, 3).toBase64Encoding());
}

TEST(BinaryText, RoundTripsEverySizeUpToTheMaximum)
{
    std::mt19937 rng(3);
    // Sizes 0 to 7 cover each count of leftover bits in the last character, since 8 × size mod 6
    // cycles through 0, 2 and 4.
    for (size_t size : {0, 1, 2, 3, 4, 5, 6, 7, 511, 512, 4096})
    {
        juce::MemoryBlock data(size);
        for (size_t i = 0; i < size; ++i) data[i] = (char)rng();
        const auto text = writeBinaryText(data);
        EXPECT_TRUE(isValidBinaryText(text, size)) << size;
        juce::MemoryBlock back;
        ASSERT_TRUE(readBinaryText(text, size, back)) << size;
        // (MemoryBlock's operator== hands null to memcmp for empty blocks.)
        ASSERT_EQ(back.getSize(), size);
        EXPECT_TRUE(size == 0 || std::memcmp(back.getData(), data.getData(), size) == 0) << size;
        if (size > 0)
        {
            // A maximum one below the stored count must make the read fail.
            EXPECT_FALSE(readBinaryText(text, size - 1, back)) << size;
        }
    }
}

TEST(BinaryText, RefusesMalformedTextBeforeDecoding)
{
    const size_t max = 1 << 20;
    // Character counts follow from the byte count: 5 bytes are 40 bits and need 7 characters, so
    // four are too few; 3 bytes are 24 bits and need exactly 4, so five are too many.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"negative count", "-5.AAAA"},
        {"two-gigabyte count", "2000000000."},
        {"count beyond int", "4294967296.AAAAAA"},
        {"eleven digits", "00000000003.AAAA"},
        {"count over the maximum", std::to_string(max + 1) + "." + std::string((max + 1) * 8 / 6 + 1, 'A')},
        {"too few characters", "5.AAAA"},
        {"too many characters", "3.AAAAA"},
        {"character outside the alphabet", "3.AA$A"},
        {"RFC padding", "3.AA=A"},
        {"character JUCE would read as zero", "3.AA/A"},
        {"blank before the count", " 3.AAAA"},
        {"blank after the count", "3 .AAAA"},
        {"plus sign", "+3.AAAA"},
        {"no count", ".AAAA"},
        {"no dot", "3AAAA"},
        {"trailing blank", "3.AAAA "},
        {"empty", ""},
    };
    // The block starts filled, so the loop can see that a refused read never touches it.
    juce::MemoryBlock out("keep", 4);
    for (const auto& c : cases)
    {
        EXPECT_FALSE(isValidBinaryText(c.second, max)) << c.first;
        EXPECT_FALSE(readBinaryText(c.second, max, out)) << c.first;
        EXPECT_EQ(out, juce::MemoryBlock("keep", 4)) << c.first;
    }
    // The same count passes once the maximum allows it.
    EXPECT_TRUE(isValidBinaryText("5.AAAAAAA", 5));
    EXPECT_FALSE(isValidBinaryText("5.AAAAAAA", 4));
}
