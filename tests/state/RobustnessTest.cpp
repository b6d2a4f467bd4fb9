// Thousands of seeded mutations of a valid state block go through the guarded parse and every
// reader: nothing may crash or hang, no reader may hand out a non-finite or out-of-range value,
// and memory stays bounded.

#include "StateFixture.h"
#include "library/state/BinaryText.h"
#include "library/state/MaterialXml.h"
#include "library/state/NumberText.h"
#include "library/state/ParamState.h"
#include "library/state/StateBlock.h"
#include "library/state/StateSections.h"
#include "library/state/StateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

using namespace aytumbo;

namespace
{
// Values put in place of an attribute's value: NaN and infinity spellings, numbers beyond float or
// 32-bit int range, empty or sign-only text, foreign separators, and multi-number lists like those
// held in step and path fields.
const char* const hostileNumbers[] = {
    "nan",
    "-nan",
    "NaN",
    "inf",
    "-inf",
    "Infinity",
    "1e999",
    "-1e999",
    "1e99999999999",
    "1e-99999999999",
    "3.5e38",
    "-3.5e38",
    "1e-46",
    "4294967296",
    "-2147483648",
    "2147483648",
    "99999999999999999999999",
    "",
    " ",
    "+",
    "-",
    "0x1F",
    "1,5",
    "1e",
    ".",
    "nan nan",
    "inf -inf",
    "1 7 -20 0 300 9",
    ";;;;",
    "0.5 nan",
};

// Malformed binary texts for attributes that hold encoded data. They vary the leading count
// (negative, beyond 32 bits, huge) and the text after the dot (too short, stray characters,
// blanks, an entity).
const char* const hostileBinary[] = {
    "-5.AAAA", "2000000000.", "4294967295.", "99999999999.", "5.AA", "3.A$AA",      "0.",
    ".",       "1e3.AA",      " 2.AAA",      "2.AAA ",       "-1.",  "2147483647.", "3.AAAA&amp;",
};

// Fragments inserted at random points: a self-referencing entity, stray ampersands, a processing
// instruction, character references outside the allowed range, unterminated CDATA, comment and
// attribute, an early closing root tag, an embedded NUL and byte sequences that are not valid
// UTF-8.
const std::string hostileMarkup[] = {
    "<!DOCTYPE A [<!ENTITY e \"&e;&e;\">]>",
    "&<a><a><a>;",
    "<?x?>text",
    "&#0;",
    "\xC0\x80",
    std::string("\0", 1),
    "<![CDATA[",
    "<!--",
    "</AYTUMBO>",
    "<a b=\"",
    "&#x110000;",
    "&unknown;",
    "\xF5",
    "\xED\xA0\x80",
};

// Resident memory of the process now, in KiB.
long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        // The second field of /proc/self/statm is the resident page count; when it cannot be read
        // the result is 0, which keeps the memory check from failing on a system without it.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Pages are converted to KiB: with 4096-byte pages each page counts as 4.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Replaces the value of the k-th attribute (counting '="' occurrences) with `value`.
void replaceAttribute(std::string& text, size_t k, const std::string& value)
{
    // The loop runs k + 1 times, so k is zero-based: with a="1" b="2" and k = 1 the "2" is
    // replaced. When there are fewer attributes the text is left as it is, which happens often
    // since callers pick k below 400.
    size_t pos = 0;
    for (size_t i = 0; i <= k; ++i)
    {
        pos = text.find("=\"", pos);
        if (pos == std::string::npos) return;
        pos += 2;
    }
    // The value ends at the next quote, so an attribute value whose closing quote is gone takes
    // the rest up to any later quote.
    const size_t end = text.find('"', pos);
    if (end == std::string::npos) return;
    text.replace(pos, end - pos, value);
}

void mutate(std::string& text, std::mt19937& rng)
{
    // pick gives a number below n and returns 0 for n = 0, so an empty text never causes a modulo
    // by zero.
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : (size_t)(rng() % n); };
    switch (rng() % 7)
    {
    case 0: // bytes flipped
        for (int i = 0, n = 1 + (int)pick(8); i < n && !text.empty(); ++i)
            text[pick(text.size())] = (char)rng();
        break;
    case 1: // cut
        // The new length may be anywhere from 0 to the full size, so the text may end up empty or
        // unchanged.
        text.resize(pick(text.size() + 1));
        break;
    case 2: // a slice repeated
    {
        // The slice starts inside the text and is at most 4000 bytes long; on an empty text both
        // values are 0 and an empty slice is inserted.
        const size_t a = pick(text.size()), len = pick(std::min<size_t>(text.size() - a, 4000));
        const std::string slice = text.substr(a, len);
        const size_t at = pick(text.size() + 1);
        // Up to 20 copies go in at one point, growing the text by as much as 80000 bytes.
        for (int i = 0, n = 1 + (int)pick(20); i < n; ++i) text.insert(at, slice);
        break;
    }
    case 3:
        replaceAttribute(text, pick(400), hostileNumbers[pick(std::size(hostileNumbers))]);
        break;
    case 4:
        replaceAttribute(text, pick(400), hostileBinary[pick(std::size(hostileBinary))]);
        break;
    case 5: // deep nesting
    {
        std::string open, close;
        // Up to 20000 levels of nesting test that neither the parse nor the readers recurse
        // without limit.
        for (size_t i = 0, n = 1 + pick(20000); i < n; ++i) open += "<a>", close += "</a>";
        const size_t at = text.find("<SEQ>");
        // Insertion goes before SEQ when it is present, so the nesting lands inside the root. The
        // closing tags are added only half the time, leaving the markup unbalanced.
        text.insert(at == std::string::npos ? pick(text.size() + 1) : at, open + (rng() % 2 ? close : ""));
        break;
    }
    default:
        text.insert(pick(text.size() + 1), hostileMarkup[pick(std::size(hostileMarkup))]);
        break;
    }
}

// Runs every reader over every element and attribute of a parsed document.
void readEverything(const juce::XmlElement& root, const std::vector<ParamSpec>& specs)
{
    // Every spec is ranged 0 to 1000 by the caller, so any value outside that band means the
    // reader failed to clamp it.
    const auto params = readParamState(root, specs);
    ASSERT_EQ(params.values.size(), specs.size());
    for (const auto& p : params.values)
    {
        ASSERT_TRUE(std::isfinite(p.value));
        ASSERT_GE(p.value, 0.0);
        ASSERT_LE(p.value, 1000.0);
    }
    if (params.uiScale)
    {
        ASSERT_TRUE(std::isfinite(*params.uiScale));
    }

    // The elements are walked with an explicit stack, which keeps the walk off the call stack
    // however deep the nesting goes.
    std::vector<const juce::XmlElement*> todo{&root};
    while (!todo.empty())
    {
        const auto* e = todo.back();
        todo.pop_back();
        for (auto* c = e->getFirstChildElement(); c != nullptr; c = c->getNextElement()) todo.push_back(c);

        // Every section reader runs on every element whatever its name, so each one must ignore or
        // bound content that is not its own.
        statetest::Pattern pattern;
        readSeqXml(*e, pattern);
        for (const auto& lane : pattern.lanes)
            ASSERT_TRUE(lane.length >= 1 && lane.length <= 32 && lane.rate >= 0 && lane.rate <= 4);
        for (const auto& path : readMotionXml(*e))
        {
            if (!path) continue;
            for (const auto& p : *path) ASSERT_TRUE(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f);
        }
        if (const auto frames = readWaveFramesXml(*e))
        {
            ASSERT_TRUE(frames->frameCount >= 1 && frames->frameCount <= kMaxWaveFrames);
            ASSERT_EQ(frames->samples.size(), (size_t)frames->frameCount * kWaveFrameSamples);
            ASSERT_TRUE(frames->hz >= 0.0 && frames->hz <= 1.0e6);
            for (float v : frames->samples) ASSERT_TRUE(std::fabs(v) <= kMaxWaveSample);
        }

        // The material starts from finite values, so a non-finite value afterwards can only have
        // come from the document.
        statetest::TestMaterial m = statetest::barLikeMaterial();
        readMaterialXml(*e, m);
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(std::isfinite(m.ratio[i]) && std::isfinite(m.decayMul[i]) && std::isfinite(m.amp[i]));
        ASSERT_TRUE(std::isfinite(m.baseHz) && std::isfinite(m.baseDecay));

        // Every attribute value is fed to every text reader, whichever element or name it belongs
        // to.
        for (int a = 0; a < e->getNumAttributes(); ++a)
        {
            const auto& value = e->getAttributeValue(a);
            const auto name = e->getAttributeName(a);
            // The result is not checked: reading any text as an int only has to complete.
            readIntText(value);
            if (auto d = readFiniteAttribute(*e, name))
            {
                ASSERT_TRUE(std::isfinite(*d));
            }

            for (const auto& s : readStepsText(value))
                ASSERT_TRUE(s.on >= 0 && s.on <= 1 && s.corner >= 0 && s.corner <= 4 && s.pitch >= -12 &&
                            s.pitch <= 12 && s.velocity >= 1 && s.velocity <= 127 && s.chance >= 0 &&
                            s.chance <= 100 && s.ratchet >= 1 && s.ratchet <= 4);
            if (auto path = readPathText(value))
            {
                for (const auto& p : *path)
                    ASSERT_TRUE(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f);
            }

            // The decoded size may not exceed the limit passed in, here 64 × 512 = 32768 bytes.
            const size_t max = 64 * 512;
            juce::MemoryBlock block;
            if (readBinaryText(value, max, block))
            {
                ASSERT_LE(block.getSize(), max);
            }
        }
    }
}

std::vector<char> blockWithText(const std::string& text, std::mt19937& rng)
{
    // The block layout is a 4-byte magic value, a 4-byte little-endian text length, the text and
    // one trailing NUL.
    std::vector<char> b(8 + text.size() + 1, '\0');
    juce::uint32 magic = juce::ByteOrder::swapIfBigEndian(kStateBlockMagic);
    juce::uint32 count = juce::ByteOrder::swapIfBigEndian((juce::uint32)text.size());
    // About one block in 16 carries a random length, so the decoder must not trust the header over
    // the real size.
    if (rng() % 16 == 0) count = (juce::uint32)rng(); // now and then a header that lies
    std::memcpy(b.data(), &magic, 4);
    std::memcpy(b.data() + 4, &count, 4);
    std::memcpy(b.data() + 8, text.data(), text.size());
    return b;
}
} // namespace

TEST(StateRobustness, SeededMutationsNeverCrashNorLeakBadValues)
{
    auto doc = statetest::makeStateDocument();
    juce::MemoryBlock original;
    writeStateBlock(*doc, original);
    // The text is recovered by skipping the 8-byte header and dropping the trailing NUL, 9 bytes
    // in all.
    const std::string text(static_cast<const char*>(original.getData()) + 8, original.getSize() - 9);

    std::vector<ParamSpec> specs;
    // The fixture's parameter ids all get the range 0 to 1000, so the clean h_decay of about 1400
    // is clamped too.
    for (const char* id : {"b_decay", "b_drive", "b_x", "b_y", "bpm", "h_decay", "m_wave", "seed", "swing"})
        specs.push_back({id, 0.5, 0.0, 1000.0});

    // The unmutated document parses and reads cleanly.
    auto clean = xmlFromBinary(original.getData(), (int)original.getSize());
    ASSERT_NE(clean, nullptr);
    // The unmutated document must pass the same checks, so a failure in the loop comes from a
    // mutation and not from the fixture.
    readEverything(*clean, specs);

    const long residentBefore = residentKb();
    long residentMost = residentBefore;
    std::mt19937 rng(20240611);
    int parsed = 0;
    for (int round = 0; round < 10000; ++round)
    {
        std::string mutated = text;
        // Each round applies 1 to 3 mutations to a fresh copy of the clean text, so rounds do not
        // build on one another.
        for (int k = 0, n = 1 + (int)(rng() % 3); k < n; ++k) mutate(mutated, rng);
        const auto block = blockWithText(mutated, rng);
        if (auto xml = xmlFromBinary(block.data(), (int)block.size()))
        {
            ++parsed;
            readEverything(*xml, specs);
        }
        // The ASSERTs inside readEverything only return from that function, so fatal failures are
        // checked here to stop the loop and report the round.
        if (HasFatalFailure()) FAIL() << "round " << round;
        // Memory is sampled every 50 rounds and once more at the end, and the peak is kept.
        if (round % 50 == 0) residentMost = std::max(residentMost, residentKb());
    }
    // A good share of the mutations (hostile attribute values above all) still give a
    // document, so the readers are exercised and not just the parse.
    EXPECT_GT(parsed, 1000);
    residentMost = std::max(residentMost, residentKb());
#ifndef __SANITIZE_ADDRESS__ // the address sanitizer holds freed memory back in quarantine
    // Growth of the peak over the starting level must stay under 64 MiB, given in KiB.
    EXPECT_LT(residentMost - residentBefore, 64 * 1024) << "KiB";
#endif
}
