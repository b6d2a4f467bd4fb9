/*
 * Tests the section readers and writers for SEQ, MOTION and MWAVE, using the fixture's records.
 * Each round trip writes a section under a root and reads back the child the writer created. The
 * other tests feed hand-made or altered elements to the readers and check how they clamp fields,
 * reject a path or frame set that does not fit, and replace unusable samples and pitch.
 */
#include "library/state/StateSections.h"
#include "StateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace aytumbo;

using statetest::LanePattern;
using statetest::Pattern;
using statetest::Step;

namespace
{
bool sameLane(const LanePattern& a, const LanePattern& b)
{
    // All 32 steps are compared, including those beyond the lane's length.
    if (a.length != b.length || a.rate != b.rate) return false;
    for (int i = 0; i < 32; ++i)
    {
        const Step &x = a.steps[i], &y = b.steps[i];
        if (x.on != y.on || x.corner != y.corner || x.pitch != y.pitch || x.velocity != y.velocity ||
            x.chance != y.chance || x.ratchet != y.ratchet)
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> element(const char* text)
{
    auto xml = parseXmlChecked(text, std::strlen(text));
    EXPECT_NE(xml, nullptr) << text;
    return xml;
}

juce::String frameData(int frames, float value)
{
    // Writes frames × 128 equal floats as binary text, letting the data length be set apart from
    // the frames attribute.
    std::vector<float> s((size_t)frames * 128, value);
    return writeBinaryText(s.data(), s.size() * sizeof(float));
}
} // namespace

TEST(SeqXml, PatternRoundTrips)
{
    Pattern p;
    for (int lane = 0; lane < 5; ++lane)
    {
        // The lengths are 3, 9, 15, 21 and 27, so lane 2 is written as "15". Step fields stay in
        // range: chance 3s reaches at most 93.
        p.lanes[lane].length = 3 + 6 * lane;
        p.lanes[lane].rate = lane;
        for (int s = lane; s < 32; s += 5)
            p.lanes[lane].steps[s] = {1,
                                      (std::uint8_t)(s % 5),
                                      (std::int8_t)(s % 25 - 12),
                                      (std::uint8_t)(s + 1),
                                      (std::uint8_t)(3 * s),
                                      (std::uint8_t)(1 + s % 4)};
    }
    juce::XmlElement root("AYTUMBO");
    writeSeqXml(root, p);
    auto* seq = root.getChildByName("SEQ");
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->getNumChildElements(), 5);
    EXPECT_EQ(seq->getChildElement(2)->getStringAttribute("length"), "15");

    Pattern back;
    readSeqXml(*seq, back);
    for (int lane = 0; lane < 5; ++lane) EXPECT_TRUE(sameLane(back.lanes[lane], p.lanes[lane])) << lane;
}

TEST(SeqXml, ClampsLaneFieldsAndLeavesUnreachedLanesAtTheDefault)
{
    // The first lane's steps text has corner 7 and ratchet 9 over their limits, which must clamp
    // to 4. FOO and the lowercase lane are skipped, so the second LANE fills lane 1, and the bare
    // LANE fills lane 2 with the defaults.
    auto seq = element("<SEQ>"
                       "<LANE length=\"0\" rate=\"9\" steps=\"1 7 -20 0 300 9\"/>"
                       "<FOO length=\"5\"/><lane length=\"5\"/>" // neither is a LANE
                       "<LANE length=\"40\" rate=\"-1\"/>"
                       "<LANE/>"
                       "</SEQ>");
    Pattern p;
    readSeqXml(*seq, p);
    EXPECT_EQ(p.lanes[0].length, 1);
    EXPECT_EQ(p.lanes[0].rate, 4);
    EXPECT_EQ(p.lanes[0].steps[0].corner, 4);
    EXPECT_EQ(p.lanes[0].steps[0].ratchet, 4);
    EXPECT_EQ(p.lanes[1].length, 32);
    EXPECT_EQ(p.lanes[1].rate, 0);
    EXPECT_EQ(p.lanes[2].length, 16);
    EXPECT_EQ(p.lanes[2].rate, 2);
    const LanePattern fresh;
    EXPECT_TRUE(sameLane(p.lanes[3], fresh));
    EXPECT_TRUE(sameLane(p.lanes[4], fresh));

    // A sixth LANE is ignored.
    juce::String six = "<SEQ>";
    for (int i = 0; i < 6; ++i) six << "<LANE length=\"" << (i + 1) << "\"/>";
    six << "</SEQ>";
    Pattern q;
    readSeqXml(*element(six.toRawUTF8()), q);
    // Lane 4 takes the fifth LANE's length of 5; the sixth, with length 6, is not read.
    EXPECT_EQ(q.lanes[4].length, 5);
}

TEST(MotionXml, RecordedPathsRoundTripAndOthersReadAsNone)
{
    MotionPaths paths;
    paths[1] = statetest::circlePath();
    paths[3] = statetest::circlePath();
    (*paths[3])[0] = {1.0f, 0.0f};
    juce::XmlElement root("AYTUMBO");
    writeMotionXml(root, paths);
    auto* motion = root.getChildByName("MOTION");
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->getNumChildElements(), 5);
    EXPECT_EQ(motion->getChildElement(0)->getStringAttribute("path"), "");
    // A lane without a path is still written, with an empty path attribute, so every lane keeps
    // its position among the five children.
    EXPECT_TRUE(motion->getChildElement(0)->hasAttribute("path"));

    const auto back = readMotionXml(*motion);
    for (int lane : {0, 2, 4}) EXPECT_FALSE(back[(size_t)lane].has_value()) << lane;
    ASSERT_TRUE(back[3].has_value());
    EXPECT_EQ((*back[3])[0].x, 1.0f);
    // The tolerance of 0.00005 is half of the last digit in four-decimal coordinates.
    EXPECT_NEAR((*back[1])[16].y, (*paths[1])[16].y, 0.00005f);

    // 63 points: the lane reads as not recorded.
    juce::StringArray points;
    for (int i = 0; i < 63; ++i) points.add("0.5000 0.5000");
    juce::XmlElement short63("MOTION");
    short63.createNewChildElement("LANE")->setAttribute("path", points.joinIntoString(";"));
    EXPECT_FALSE(readMotionXml(short63)[0].has_value());
}

TEST(WaveFramesXml, FramesRoundTripBitExact)
{
    std::vector<float> samples(3 * 128);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 7.0f * std::sin(0.1f * (float)i);
    juce::XmlElement mwave("MWAVE");
    writeWaveFramesXml(mwave, "tone", "/sounds/tone.wav", 220.5, samples.data(), 3);
    // The frames attribute holds the frame count, and the data's byte count comes before the dot:
    // 3 × 128 samples × 4 bytes = 1536.
    EXPECT_EQ(mwave.getStringAttribute("frames"), "3");
    EXPECT_EQ(mwave.getStringAttribute("hz"), "220.5");
    EXPECT_TRUE(mwave.getStringAttribute("data").startsWith("1536."));

    const auto w = readWaveFramesXml(mwave);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->name, "tone");
    EXPECT_EQ(w->path, "/sounds/tone.wav");
    EXPECT_EQ(w->hz, 220.5);
    EXPECT_EQ(w->frameCount, 3);
    // Vector equality makes the round trip bit-exact for every sample, despite the amplitude of 7.
    EXPECT_EQ(w->samples, samples);
}

TEST(WaveFramesXml, FrameCountMustMatchTheData)
{
    struct Case
    {
        const char* what;
        const char* frames; // nullptr: attribute missing
        int dataFrames;
        int expected; // 0: no frames
    };
    // A count above 64 is lowered to 64 before it is checked against the data. Any other count
    // that disagrees with the data, or is not positive, or is missing, gives no frames.
    const std::vector<Case> cases = {
        {"count above 64 takes 64 frames", "100", 64, 64},
        {"data one frame short", "10", 9, 0},
        {"data one frame long", "10", 11, 0},
        {"zero frames", "0", 1, 0},
        {"negative frames", "-3", 1, 0},
        {"missing frames", nullptr, 1, 0},
        {"one frame", "1", 1, 1},
    };
    for (const auto& c : cases)
    {
        juce::XmlElement mwave("MWAVE");
        if (c.frames != nullptr) mwave.setAttribute("frames", c.frames);
        mwave.setAttribute("data", frameData(c.dataFrames, 0.5f));
        const auto w = readWaveFramesXml(mwave);
        EXPECT_EQ(w.has_value() ? w->frameCount : 0, c.expected) << c.what;
    }
}

TEST(WaveFramesXml, SamplesAndPitchAreMadeSafe)
{
    std::vector<float> samples(128, 0.25f);
    samples[0] = std::numeric_limits<float>::quiet_NaN();
    samples[1] = std::numeric_limits<float>::infinity();
    samples[2] = -1.0e30f;
    samples[3] = 7.5f;
    juce::XmlElement mwave("MWAVE");
    writeWaveFramesXml(mwave, "x", "y", 0.0, samples.data(), 1);

    // The same element is used each time with only hz replaced, so the samples must be made safe
    // the same way on every read.
    for (const auto& [hz, expected] : std::vector<std::pair<const char*, double>>{
             {"nan", 0.0}, {"1e300", 1.0e6}, {"-5", 0.0}, {"440.0", 440.0}})
    {
        mwave.setAttribute("hz", hz);
        const auto w = readWaveFramesXml(mwave);
        ASSERT_TRUE(w.has_value());
        EXPECT_EQ(w->hz, expected) << hz;
        // NaN and infinity become 0, while a huge finite sample is clamped to -kMaxWaveSample
        // rather than zeroed.
        EXPECT_EQ(w->samples[0], 0.0f);
        EXPECT_EQ(w->samples[1], 0.0f);
        EXPECT_EQ(w->samples[2], -kMaxWaveSample);
        EXPECT_EQ(w->samples[3], 7.5f);
        EXPECT_EQ(w->samples[4], 0.25f);
    }
    mwave.removeAttribute("hz");
    // A missing hz reads as 0 while the frames are still returned.
    EXPECT_EQ(readWaveFramesXml(mwave)->hz, 0.0);
}
