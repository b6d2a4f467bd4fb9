/*
 * Tests how loaded frames travel in saved state and lane presets as an MWAVE element. Helpers turn
 * a processor's state into an XML document and back, so a test can edit or remove the element
 * before restoring. The cases check a byte-identical round trip, that restores and presets set the
 * frames but never the wave or corners, and that malformed elements leave no frames after a
 * restore but keep the frames when applied from a preset. They also check that a restore into a
 * buffer still in use waits for maintenance after 5 s of audio, and that randomising can reach
 * wave 95 once frames exist.
 */
#include "WaveFrameFixture.h"
#include "library/state/BinaryText.h"

#include <gtest/gtest.h>

using namespace wavetest;

namespace
{
juce::MemoryBlock stateOf(AyTumboProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
}

void restore(AyTumboProcessor& p, const juce::MemoryBlock& b)
{
    p.setStateInformation(b.getData(), int(b.getSize()));
}

std::unique_ptr<juce::XmlElement> documentOf(const juce::MemoryBlock& b)
{
    // getXmlFromBinary returns null when the block is not in its format; mwaveOf allows for that.
    return juce::AudioProcessor::getXmlFromBinary(b.getData(), int(b.getSize()));
}

juce::MemoryBlock blockOf(const juce::XmlElement& doc)
{
    juce::MemoryBlock b;
    // Writes the same format getXmlFromBinary reads, so an edited document can be restored.
    juce::AudioProcessor::copyXmlToBinary(doc, b);
    return b;
}

// The MWAVE element of a state as text, or "" without one.
juce::String mwaveOf(const juce::MemoryBlock& state)
{
    const auto doc = documentOf(state);
    const auto* e = doc != nullptr ? doc->getChildByName("MWAVE") : nullptr;
    return e != nullptr ? e->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                        : juce::String();
}

// A processor with saw frames loaded by the user and then "m_wave" 30 and the corners 0..3 again.
void loadThenMoveAway(AyTumboProcessor& p)
{
    // The install selects wave 95 and changes a corner; moving both away afterwards lets a later
    // restore show whether it set them from the state or from the frames.
    install(p, cut(saw(220.0, 1.0)), "saw220");
    p.setParam("m_wave", 30.0f);
    const char* ids[4] = {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"};
    for (int k = 0; k < 4; ++k) p.setParam(ids[k], float(k));
}

void expectWaveAndCornersMovedAway(AyTumboProcessor& p)
{
    EXPECT_EQ(p.paramValue("m_wave"), 30.0f);
    EXPECT_EQ(p.paramValue("m_mat_a"), 0.0f);
    EXPECT_EQ(p.paramValue("m_mat_b"), 1.0f);
    EXPECT_EQ(p.paramValue("m_mat_c"), 2.0f);
    EXPECT_EQ(p.paramValue("m_mat_d"), 3.0f);
}
} // namespace

TEST(WaveState, FramesRoundTripByteIdenticalAndRestoreSetsFramesOnly)
{
    AyTumboProcessor a;
    loadThenMoveAway(a);
    const auto saved = stateOf(a);
    const auto doc = documentOf(saved);
    const auto* mwave = doc->getChildByName("MWAVE");
    ASSERT_NE(mwave, nullptr);
    EXPECT_EQ(mwave->getStringAttribute("name"), "saw220");
    EXPECT_EQ(mwave->getStringAttribute("path"), "/sounds/saw220.wav");
    EXPECT_EQ(mwave->getIntAttribute("frames"), 32);
    EXPECT_NEAR(mwave->getDoubleAttribute("hz"), 220.0, 0.05);
    // 32 frames × 128 samples × 4 bytes is 16384, the number before the dot.
    EXPECT_TRUE(mwave->getStringAttribute("data").startsWith("16384."));
    // MWAVE follows MOTION.
    EXPECT_EQ(doc->getChildElement(doc->getNumChildElements() - 1), mwave);

    AyTumboProcessor b;
    // b starts on wave 95, so reading 30 afterwards shows the saved parameters decided the wave,
    // not the loaded frames.
    b.setParam("m_wave", 95.0f);
    restore(b, saved);
    expectWaveAndCornersMovedAway(b);
    EXPECT_EQ(b.waveFileText(), "\"saw220\"  32 frames  (220 Hz)");
    const auto again = stateOf(b);
    EXPECT_EQ(again, saved);

    // A state without MWAVE forgets the frames.
    auto plain = documentOf(saved);
    plain->removeChildElement(plain->getChildByName("MWAVE"), true);
    restore(b, blockOf(*plain));
    EXPECT_EQ(b.waveFileText(), "No file loaded");
    EXPECT_EQ(mwaveOf(stateOf(b)), "");
}

TEST(WaveState, HostileMwaveElementsLeaveNoFrames)
{
    AyTumboProcessor source;
    // 64 frames, the most a load keeps, so the data can back a frames attribute of 64.
    install(source, cut(saw(220.0, 1.0), 64), "saw");
    const auto doc64 = documentOf(stateOf(source));
    const juce::String data64 = doc64->getChildByName("MWAVE")->getStringAttribute("data");
    std::vector<float> nine(9 * 128, 0.25f);
    // Nine frames of text, used against a frames attribute of 10 so the count and the data length
    // disagree.
    const juce::String data9 = aytumbo::writeBinaryText(nine.data(), nine.size() * sizeof(float));

    struct Case
    {
        const char* frames;
        juce::String data;
        int expected;
        const char* caption;
    };
    const Case cases[] = {
        {"100", data64, 64, "\"saw\"  64 frames  (no pitch)"}, // counted to 64, hz attribute dropped below
        {"64", data64, 64, "\"saw\"  64 frames  (no pitch)"},
        {"10", data9, 0, "No file loaded"},
        {"9", data64, 0, "No file loaded"},
        {"0", data64, 0, "No file loaded"},
        {"-3", data64, 0, "No file loaded"},
        {"many", data64, 0, "No file loaded"},
        {"64", "2000000000.AAAA", 0, "No file loaded"},
        {"64", "-5.AAAA", 0, "No file loaded"},
        {"64", "", 0, "No file loaded"},
        {"64", data64.dropLastCharacters(1), 0, "No file loaded"},
        {"64", data64 + "A", 0, "No file loaded"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.frames) + " " + c.data.substring(0, 12));
        auto doc = documentOf(stateOf(source));
        auto* mwave = doc->getChildByName("MWAVE");
        // With hz removed, every case that loads shows "(no pitch)" in its caption.
        mwave->removeAttribute("hz");
        mwave->setAttribute("frames", c.frames);
        mwave->setAttribute("data", c.data);
        AyTumboProcessor p;
        // Every case first loads other frames, so "No file loaded" shows that a bad MWAVE clears
        // the frames on restore rather than keeping them.
        install(p, cut(sine(100.0, 1.0)), "before");
        restore(p, blockOf(*doc));
        EXPECT_EQ(p.waveFileFrameCount(), c.expected);
        EXPECT_EQ(p.waveFileText(), c.caption);
    }

    // Pitch and samples are made safe: a huge hz is held at 1e6, a NaN hz reads 0.
    for (const auto& [hz, caption] : {std::pair<const char*, const char*>{"1e300", "(1000000 Hz)"},
                                      {"nan", "(no pitch)"},
                                      {"-50", "(no pitch)"}})
    {
        auto doc = documentOf(stateOf(source));
        doc->getChildByName("MWAVE")->setAttribute("hz", hz);
        AyTumboProcessor p;
        restore(p, blockOf(*doc));
        EXPECT_TRUE(p.waveFileText().endsWith(caption)) << hz << ": " << p.waveFileText();
    }
}

// A restore writes the buffer no voice has used and flips at once; when the other buffer is still
// in use, the frames wait, but the caption and the next saved state show them at once.
TEST(WaveState, RestoresFlipAtOnceIntoAnUnusedBufferAndShowPendingFramesAtOnce)
{
    AyTumboProcessor sawSource, sineSource;
    install(sawSource, cut(saw(150.0, 1.0)), "saw");
    install(sineSource, cut(sine(150.0, 1.0)), "sine");
    const auto sawState = stateOf(sawSource), sineState = stateOf(sineSource);

    testproc::ProcessorHarness h;
    auto& p = h.processor();
    restore(p, sawState); // a fresh processor: at once
    // The restore brings back the source's parameters, so the settings that play only the wave
    // part are applied again after each restore.
    playWavePartOnly(h);
    EXPECT_GT(playNote(h, 60).secondHarmonic, 0.25);

    restore(p, sineState); // the other buffer was never used: at once
    playWavePartOnly(h);
    EXPECT_LT(playNote(h, 60).secondHarmonic, 0.03);

    // The first note read the saw buffer less than 5 s ago, so these frames wait while notes keep
    // playing the published sine.
    restore(p, sawState); // the saw buffer was read within 5 s: pending
    playWavePartOnly(h);
    EXPECT_EQ(p.waveFileText(), "\"saw\"  32 frames  (150 Hz)");
    // The saved state already carries the pending saw frames.
    EXPECT_EQ(mwaveOf(stateOf(p)), mwaveOf(sawState));
    EXPECT_LT(playNote(h, 60).secondHarmonic, 0.03);
    // 6 s of audio passes the 5 s limit, and maintenance then publishes the saw.
    h.render(48000 * 6);
    p.runMaintenance();
    EXPECT_GT(playNote(h, 60).secondHarmonic, 0.25);
    EXPECT_EQ(stateOf(p), stateOf(p));
}

TEST(WaveState, AMachinePresetCarriesTheFramesAndSetsFramesOnly)
{
    AyTumboProcessor a;
    loadThenMoveAway(a);
    const auto preset = a.lanePresetXml(2);
    ASSERT_NE(preset, nullptr);
    const auto* mwave = preset->getChildByName("MWAVE");
    ASSERT_NE(mwave, nullptr);
    EXPECT_EQ(mwave->getIntAttribute("frames"), 32);
    // Only lane 2 carries MWAVE; presets of the other lanes have none.
    for (int lane : {0, 1, 3, 4}) EXPECT_EQ(a.lanePresetXml(lane)->getChildByName("MWAVE"), nullptr) << lane;

    AyTumboProcessor b;
    b.setParam("m_wave", 95.0f);
    ASSERT_TRUE(b.applyLanePreset(2, *preset, "with frames"));
    expectWaveAndCornersMovedAway(b);
    EXPECT_EQ(b.waveFileText(), "\"saw220\"  32 frames  (220 Hz)");
    EXPECT_EQ(mwaveOf(stateOf(b)), mwaveOf(stateOf(a)));

    // A preset without MWAVE, or with one that does not match its data, keeps the frames.
    AyTumboProcessor c;
    install(c, cut(sine(100.0, 1.0), 4), "kept");
    auto broken = a.lanePresetXml(2);
    // 31 does not match the 32 frames in the data; the preset still applies but the loaded frames
    // stay, unlike a restore.
    broken->getChildByName("MWAVE")->setAttribute("frames", 31);
    ASSERT_TRUE(c.applyLanePreset(2, *broken, "broken"));
    EXPECT_EQ(c.waveFileText(), "\"kept\"  4 frames  (100 Hz)");
    broken->removeChildElement(broken->getChildByName("MWAVE"), true);
    ASSERT_TRUE(c.applyLanePreset(2, *broken, "none"));
    EXPECT_EQ(c.waveFileText(), "\"kept\"  4 frames  (100 Hz)");
}

TEST(WaveState, MutateMayDrawTheFileWaveOnceFramesAreLoaded)
{
    AyTumboProcessor p;
    install(p, cut(saw(220.0, 1.0), 4), "saw");
    p.setParam("m_wave", 40.0f);
    float highest = 0.0f;
    // Randomises lane 2 fully up to 3000 times and stops as soon as "m_wave" reaches 95.
    for (int run = 0; run < 3000 && highest < 95.0f; ++run)
    {
        p.randomizeLane(2, 1.0f);
        highest = std::max(highest, p.paramValue("m_wave"));
    }
    EXPECT_EQ(highest, 95.0f);
}
