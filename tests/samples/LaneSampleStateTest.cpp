// Lane samples in saved documents: the attributes of a SAMPLE element, the SAMPLES element of the
// project state, and hostile elements that must never crash, allocate without bound or leave a
// half-installed slot.

#include "common/ProcessorHarness.h"
#include "library/state/BinaryText.h"
#include "library/samples/LaneSampleFile.h"
#include "library/samples/LaneSampleXml.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;
using testproc::ProcessorHarness;

namespace
{
// A cleaned-up sample (16-bit values), different for each seed.
std::unique_ptr<LaneSample> testSample(int seed, double rate = 44100.0, size_t n = 3000)
{
    // The seed scales the sine's frequency and the phase offset of 1.0 keeps the first value off
    // zero, so each seed gives a different sample of the same length and decay.
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float(std::exp(-0.002 * double(i)) * std::sin(0.05 * double(seed + 1) * double(i) + 1.0));
    return makeLaneSample(x, rate);
}

// A pcm text of `bytes` bytes of a ramp.
juce::String pcmText(size_t bytes)
{
    juce::MemoryBlock block(bytes);
    // Each byte is the low eight bits of i * 7, so neighbouring bytes differ and the ramp wraps
    // every 256 bytes. The byte count alone sets how many 16-bit samples the text holds: 40 bytes
    // give 20 samples.
    for (size_t i = 0; i < bytes; ++i) static_cast<uint8_t*>(block.getData())[i] = uint8_t(i * 7);
    return writeBinaryText(block);
}

juce::XmlElement sampleElement(const juce::String& sr, const juce::String& pcm)
{
    juce::XmlElement e("SAMPLE");
    e.setAttribute("name", "kick");
    // An empty rate leaves the attribute out, which is how the "no rate" case is built. The pcm
    // attribute is written even when empty.
    if (sr.isNotEmpty()) e.setAttribute("sr", sr);
    e.setAttribute("pcm", pcm);
    return e;
}

juce::MemoryBlock stateOf(AyTumboProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// The processor's state with its SAMPLES element replaced by `samples`.
juce::MemoryBlock withSamples(AyTumboProcessor& p, std::unique_ptr<juce::XmlElement> samples)
{
    // Whatever SAMPLES element the processor wrote is dropped first, so the returned state carries
    // only the given element, or none when `samples` is null.
    const auto block = stateOf(p);
    auto root = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    root->removeChildElement(root->getChildByName("SAMPLES"), true);
    // release hands ownership of the element to the root, which deletes it with the tree.
    if (samples != nullptr) root->addChildElement(samples.release());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(*root, out);
    return out;
}
} // namespace

TEST(LaneSampleXml, WritesNameRateAndSixteenBitLittleEndianPcm)
{
    LaneSample s;
    s.sampleRate = 48000.0;
    s.samples = {0.0f, float(16384.0 / 32767.0), float(-32767.0 / 32767.0), float(1.0 / 32767.0)};
    juce::XmlElement e("SAMPLE");
    writeSampleXml(e, s, "Snap");
    // The attributes are checked by position as well as by name: exactly three, in the order name,
    // sr, pcm.
    ASSERT_EQ(e.getNumAttributes(), 3);
    EXPECT_EQ(e.getAttributeName(0), "name");
    EXPECT_EQ(e.getAttributeName(1), "sr");
    EXPECT_EQ(e.getAttributeName(2), "pcm");
    EXPECT_EQ(e.getStringAttribute("name"), "Snap");
    EXPECT_EQ(e.getStringAttribute("sr"), "48000.0");
    // Each value times 32767 is an int16 written low byte first: 16384 is 0x4000, giving 00 40,
    // and -32767 is 0x8001, giving 01 80.
    const uint8_t expected[] = {0x00, 0x00, 0x00, 0x40, 0x01, 0x80, 0x01, 0x00};
    EXPECT_EQ(e.getStringAttribute("pcm"), writeBinaryText(expected, sizeof expected));

}

TEST(LaneSampleXml, ReadsOnlyValidElementsWithinTheirLimits)
{
    const juce::String forty = pcmText(40);
    struct Case
    {
        const char* what;
        juce::String sr, pcm;
        long samples; // -1: refused
    };
    // These rows pin down several limits. A sample needs at least 16 values and at most 192002 at
    // 48 kHz. Rates run from 8000 to 768000 Hz inclusive and must be finite. A pcm count must be
    // neither negative nor beyond the text after it. A trailing odd byte is dropped, so 33 bytes
    // give 16 values.
    const Case cases[] = {
        {"a valid element", "44100.0", forty, 20},
        {"a trailing odd byte", "44100", pcmText(33), 16},
        {"exactly 16 samples", "8000", pcmText(32), 16},
        {"15 samples", "8000", pcmText(30), -1},
        {"4 s plus two samples", "48000.0", pcmText(2 * 192002), 192002},
        {"4 s plus three samples", "48000.0", pcmText(2 * 192003), -1},
        {"no rate", "", forty, -1},
        {"7999 Hz", "7999", forty, -1},
        {"8000 Hz", "8000", forty, 20},
        {"768000 Hz", "768000", forty, 20},
        {"768001 Hz", "768001", forty, -1},
        {"a NaN rate", "nan", forty, -1},
        {"an infinite rate", "inf", forty, -1},
        {"a huge rate", "1e300", forty, -1},
        {"a negative count", "44100", "-5.AAAA", -1},
        {"a count of two gigabytes", "44100", "2000000000.AAAA", -1},
        {"a count beyond its text", "44100", "40.AAAA", -1},
        {"characters outside the alphabet", "44100", forty.replaceCharacter('A', '/'), -1},
        {"no pcm", "44100", "", -1},
        {"pcm that is not binary text", "44100", "hello", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The name starts as "unchanged" so a refused element can be shown to leave it untouched;
        // only an accepted one writes "kick" into it.
        juce::String name = "unchanged";
        const auto sample = readSampleXml(sampleElement(c.sr, c.pcm), name);
        if (c.samples < 0)
        {
            EXPECT_EQ(sample, nullptr);
            EXPECT_EQ(name, "unchanged");
            continue;
        }
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(long(sample->samples.size()), c.samples);
        EXPECT_EQ(name, "kick");
        // No value may exceed 32768 / 32767, the magnitude of the int16 -32768 once divided by
        // 32767.
        for (float v : sample->samples) ASSERT_LE(std::abs(v), 32768.0f / 32767.0f);
    }
}

TEST(LaneSampleState, ASampleInEachSlotSavesBackByteIdentical)
{
    ProcessorHarness a;
    for (int slot = 0; slot < kSampleSlots; ++slot)
        a.processor().installSample(slot, testSample(slot, 22050.0 * (slot + 1)), "sample " + juce::String(slot));
    const auto saved = stateOf(a.processor());

    ProcessorHarness b;
    b.processor().setStateInformation(saved.getData(), int(saved.getSize()));
    // Saving the loaded state reproduces the first save byte for byte, so reading and writing lose
    // and reorder nothing.
    EXPECT_EQ(stateOf(b.processor()), saved);
    // Lanes 0, 1 and 4 are read as slots 0, 1 and 2, the same mapping the loading test below uses.
    for (int lane : {0, 1, 4})
    {
        EXPECT_EQ(b.processor().laneSampleName(lane), a.processor().laneSampleName(lane));
        EXPECT_EQ(b.processor().laneSampleOverview(lane, 64), a.processor().laneSampleOverview(lane, 64));
    }
    EXPECT_EQ(b.processor().laneSampleName(0), "sample 0");

    // The document holds one LANE per occupied slot, "slot" first.
    auto root = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    const auto* samples = root->getChildByName("SAMPLES");
    ASSERT_NE(samples, nullptr);
    // One LANE per occupied slot, in slot order: with every slot filled, exactly three.
    ASSERT_EQ(samples->getNumChildElements(), 3);
    for (int slot = 0; slot < 3; ++slot)
    {
        const auto* lane = samples->getChildElement(slot);
        EXPECT_EQ(lane->getTagName(), "LANE");
        EXPECT_EQ(lane->getAttributeName(0), "slot");
        EXPECT_EQ(lane->getIntAttribute("slot"), slot);
    }
}

TEST(LaneSampleState, LoadingAStateEmptiesEverySlotBeforeReadingItsLanes)
{
    ProcessorHarness h;
    auto& proc = h.processor();
    auto lane = [](const juce::String& slot, const juce::String& name, const juce::String& sr, const juce::String& pcm)
    {
        // The element is made with new because SAMPLES takes ownership of it when it is added. An
        // empty slot string leaves the attribute out.
        auto* e = new juce::XmlElement("LANE");
        if (slot.isNotEmpty()) e->setAttribute("slot", slot);
        e->setAttribute("name", name);
        e->setAttribute("sr", sr);
        e->setAttribute("pcm", pcm);
        return e;
    };
    const juce::String good = pcmText(64);
    struct Case
    {
        const char* what;
        std::vector<juce::XmlElement*> lanes; // owned by the SAMPLES built from them
        // The expected sample name in each slot after loading; empty means the slot must be empty.
        juce::String names[3];
    };
    Case cases[] = {
        {"no SAMPLES at all", {}, {"", "", ""}},
        {"slot 1 only", {lane("1", "one", "44100", good)}, {"", "one", ""}},
        {"slots out of range, missing or not numbers",
         {lane("-1", "a", "44100", good), lane("3", "b", "44100", good), lane("", "c", "44100", good),
          lane("x", "d", "44100", good)},
         {"d", "", ""}}, // "x" reads as 0, as JUCE reads integers
        {"the later of two LANEs for one slot", {lane("2", "first", "44100", good), lane("2", "second", "8000", good)},
         {"", "", "second"}},
        {"hostile values",
         {lane("0", "bad pcm", "44100", "-5.AAAA"), lane("1", "huge", "44100", "2000000000.AAAA"),
          lane("2", "bad rate", "nan", good)},
         {"", "", ""}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every slot holds an "old" sample before each case, so a slot the state does not fill
        // must come out empty. This proves slots are cleared before the lanes are read.
        for (int slot = 0; slot < kSampleSlots; ++slot) proc.installSample(slot, testSample(slot), "old");
        std::unique_ptr<juce::XmlElement> samples;
        // With no lanes, `samples` stays null, so the state carries no SAMPLES element at all. The
        // loop below does not run, so the null is never dereferenced.
        if (!c.lanes.empty()) samples = std::make_unique<juce::XmlElement>("SAMPLES");
        for (auto* e : c.lanes) samples->addChildElement(e);
        const auto block = withSamples(proc, std::move(samples));
        proc.setStateInformation(block.getData(), int(block.getSize()));
        const int lanes[3] = {0, 1, 4};
        for (int slot = 0; slot < kSampleSlots; ++slot)
        {
            EXPECT_EQ(proc.laneSampleName(lanes[slot]), c.names[slot]) << slot;
            // The overview must be empty exactly when the name is, which ties the name to an
            // actual sample in the slot.
            EXPECT_EQ(proc.laneSampleOverview(lanes[slot], 4).empty(), c.names[slot].isEmpty()) << slot;
        }
    }
}

TEST(LaneSampleState, AnInvalidElementEmptiesTheSlotAndAnEmptySlotWritesNothing)
{
    ProcessorHarness h;
    auto& proc = h.processor();
    h.set("s_source", 2.0f);
    proc.installSample(1, testSample(3), "snare");
    // A refused element still empties lane 1. The snare it held is retired rather than freed,
    // hence a retired count of 1.
    proc.readSampleXml(1, sampleElement("44100", "-5.AAAA"));
    EXPECT_EQ(proc.laneSample(1), nullptr);
    EXPECT_TRUE(proc.laneSampleName(1).isEmpty());
    EXPECT_EQ(proc.retiredSampleCount(), 1u);

    juce::XmlElement e("SAMPLE");
    // An empty slot writes no attributes at all, not even a name.
    proc.writeSampleXml(1, e);
    EXPECT_EQ(e.getNumAttributes(), 0);

    // Lanes and slots without samples are left alone.
    proc.readSampleXml(3, sampleElement("44100", pcmText(64)));
    proc.writeSampleXml(-1, e);
    EXPECT_EQ(e.getNumAttributes(), 0);
    // A valid element refills the emptied lane, taking the name "kick" that sampleElement writes.
    proc.readSampleXml(1, sampleElement("44100", pcmText(64)));
    EXPECT_EQ(proc.laneSampleName(1), "kick");
    EXPECT_NE(proc.laneSample(1), nullptr);
}
