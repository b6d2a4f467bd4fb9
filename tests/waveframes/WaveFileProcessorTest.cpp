#include "WaveFrameFixture.h"
#include "common/AllocCounter.h"
#include "engine/waves/MaterialWaves.h"

#include <gtest/gtest.h>

using namespace wavetest;

namespace
{
float param(AyTumboProcessor& p, const char* id)
{
    return p.paramValue(id);
}

// Corners A..D as one number, e.g. 4123 for A 4, B 1, C 2, D 3.
int corners(AyTumboProcessor& p)
{
    return int(param(p, "m_mat_a")) * 1000 + int(param(p, "m_mat_b")) * 100 + int(param(p, "m_mat_c")) * 10 +
           int(param(p, "m_mat_d"));
}

std::vector<float> bankWave(int k)
{
    static const auto waves = []
    {
        aytumbo::WaveBank bank;
        aytumbo::buildWaveBank(bank);
        return aytumbo::buildNormalisedWaves(bank);
    }();
    return {waves.begin() + k * 128, waves.begin() + (k + 1) * 128};
}
} // namespace

TEST(WaveFileProcessor, CaptionsOfNoFileASawAndNoise)
{
    AyTumboProcessor p;
    EXPECT_EQ(p.waveFileText(), "No file loaded");
    EXPECT_EQ(p.waveFileFrameCount(), 0);

    install(p, cut(saw(220.0, 1.0)), "saw220");
    EXPECT_EQ(p.waveFileText(), "\"saw220\"  32 frames  (220 Hz)");
    EXPECT_EQ(p.waveFileFrameCount(), 32);

    install(p, cut(noise(1.0), 12), "hiss");
    EXPECT_EQ(p.waveFileText(), "\"hiss\"  12 frames  (no pitch)");
}

TEST(WaveFileProcessor, NoFramesChangeNothing)
{
    AyTumboProcessor p;
    install(p, cut(saw(220.0, 1.0)), "saw220");
    const float wave = 30.0f;
    p.setParam("m_wave", wave);
    const int before = corners(p);
    const auto burst = cut(saw(220.0, 0.005)); // too short: no frames
    ASSERT_EQ(burst.count, 0);
    install(p, burst, "burst");
    p.installWaveFileFrames(std::vector<float>(100, 0.5f), 4, "under one frame", "", 0.0);
    EXPECT_EQ(p.waveFileText(), "\"saw220\"  32 frames  (220 Hz)");
    EXPECT_EQ(param(p, "m_wave"), wave);
    EXPECT_EQ(corners(p), before);
}

TEST(WaveFileProcessor, AUserLoadSelectsWave95AndPutsFromFileOnTheNearestCornerWhenNoneHasIt)
{
    struct Case
    {
        float x, y;
        int cornersBefore, cornersAfter;
    };
    const Case cases[] = {
        {0.2f, 0.3f, 123, 4123},  // A (the default corners are 0, 1, 2, 3)
        {0.5f, 0.49f, 123, 423},  // B
        {0.0f, 0.5f, 123, 143},   // C
        {0.5f, 0.5f, 123, 124},   // D
        {0.9f, 0.9f, 5678, 5674}, // D over a family
        {0.2f, 0.3f, 1432, 1432}, // C already plays the file: no corner changes
        {0.9f, 0.1f, 5554, 5554}, // D already plays the file
    };
    const auto frames = cut(saw(220.0, 1.0), 8);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cornersBefore * 100 + int(c.x * 10) * 10 + int(c.y * 10));
        AyTumboProcessor p;
        p.setParam("m_x", c.x);
        p.setParam("m_y", c.y);
        const int digits[4] = {c.cornersBefore / 1000, c.cornersBefore / 100 % 10, c.cornersBefore / 10 % 10,
                               c.cornersBefore % 10};
        const char* ids[4] = {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"};
        for (int k = 0; k < 4; ++k) p.setParam(ids[k], float(digits[k]));
        install(p, frames, "saw");
        EXPECT_EQ(param(p, "m_wave"), 95.0f);
        EXPECT_EQ(corners(p), c.cornersAfter);
    }
}

TEST(WaveFileProcessor, MaterialFramesOfEachKindOfMaterial)
{
    testproc::ProcessorHarness h;
    auto& p = h.processor();
    const auto loaded = cut(saw(220.0, 1.0), 5);
    install(p, loaded, "saw");

    int n = -1;
    auto f = p.materialFrames(7, n); // family 2
    ASSERT_EQ(n, 16);
    ASSERT_EQ(f.size(), 16u * 128);
    EXPECT_EQ(f[9 * 128 + 17], aytumbo::materialFrame(2, 9)[17]);

    f = p.materialFrames(4, n); // "m_wave" 95: the loaded frames
    ASSERT_EQ(n, 5);
    EXPECT_EQ(f, loaded.frames);

    p.setParam("m_wave", 30.0f); // a bank wave, whatever is loaded
    f = p.materialFrames(4, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(f, bankWave(30));

    for (int material : {0, 3, -1, 21})
    {
        EXPECT_TRUE(p.materialFrames(material, n).empty()) << material;
        EXPECT_EQ(n, 0);
    }
}

TEST(WaveFileProcessor, MorphFramesBlendTheWaveCornersAtTheDot)
{
    const auto loaded = cut(saw(220.0, 1.0), 6);
    struct Case
    {
        float x, y;
        int mats[4];
        float wave;
        // Expected frame k, sample s.
        float (*expect)(const std::vector<float>& user, int k, int s);
    };
    const Case cases[] = {
        // Three families with equal weights; Steam on D is left out of the sum.
        {0.5f,
         0.5f,
         {5, 6, 7, 0},
         40.0f,
         [](const std::vector<float>&, int k, int s)
         {
             return float((double(aytumbo::materialFrame(0, k)[s]) + aytumbo::materialFrame(1, k)[s] +
                           aytumbo::materialFrame(2, k)[s]) /
                          3.0);
         }},
        // A 0.75 x the loaded frames spread over 16 (frame k * 5 / 15), B 0.25 x family 15.
        {0.25f,
         0.0f,
         {4, 20, 1, 2},
         95.0f,
         [](const std::vector<float>& user, int k, int s) {
             return float(0.75 * user[size_t(k * 5 / 15 * 128 + s)] +
                          0.25 * aytumbo::materialFrame(15, k)[s]);
         }},
        // Material 4 on a bank wave repeats that wave; a value above 20 counts as 20.
        {1.0f,
         1.0f,
         {0, 0, 0, 4},
         12.0f,
         [](const std::vector<float>&, int, int s) { return bankWave(12)[size_t(s)]; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mats[0]);
        testproc::ProcessorHarness h;
        auto& p = h.processor();
        install(p, loaded, "saw");
        const char* ids[4] = {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"};
        for (int k = 0; k < 4; ++k) h.set(ids[k], float(c.mats[k]));
        h.set("m_wave", c.wave);
        h.set("m_x", c.x);
        h.set("m_y", c.y);
        h.render(512); // the audio thread publishes the dot
        int n = -1;
        const auto f = p.machineMorphFrames(n);
        ASSERT_EQ(n, 16);
        ASSERT_EQ(f.size(), 16u * 128);
        for (int k : {0, 7, 15})
            for (int s : {0, 33, 127})
                EXPECT_NEAR(f[size_t(k * 128 + s)], c.expect(loaded.frames, k, s), 1e-5) << k << " " << s;
    }

    // Only textures, or the wave corners weightless at the dot: nothing.
    testproc::ProcessorHarness h;
    h.set("m_x", 0.0f);
    h.set("m_y", 0.0f);
    h.set("m_mat_d", 9.0f);
    h.render(512);
    int n = -1;
    EXPECT_TRUE(h.processor().machineMorphFrames(n).empty());
    EXPECT_EQ(n, 0);
}

TEST(WaveFileProcessor, NotesOnWave95PlayTheLoadedFramesAtTheNotesPitch)
{
    testproc::ProcessorHarness h;
    playWavePartOnly(h);
    install(h.processor(), cut(saw(150.0, 1.0)), "saw150");
    for (int note : {60, 67, 71})
    {
        const double pitch = 220.0 * std::pow(2.0, (note - 60) / 12.0);
        const auto s = playNote(h, note);
        EXPECT_NEAR(s.fundamental, pitch, pitch * 0.01) << note;
        EXPECT_GT(s.secondHarmonic, 0.25) << note; // a saw's second harmonic is at half its first
    }
    install(h.processor(), cut(sine(150.0, 1.0)), "sine150");
    const auto s = playNote(h, 60);
    EXPECT_NEAR(s.fundamental, 220.0, 2.2);
    EXPECT_LT(s.secondHarmonic, 0.03);
}

// The buffer a sounding note read is rewritten only after 5 s of audio out of use: until then the
// new frames are pending, shown at once, and notes go on playing the published ones.
TEST(WaveFileProcessor, ALoadIntoABufferInUseWaitsFiveSecondsForTheTimer)
{
    testproc::ProcessorHarness h;
    auto& p = h.processor();
    playWavePartOnly(h);
    install(p, cut(saw(150.0, 1.0)), "saw");
    EXPECT_GT(playNote(h, 60).secondHarmonic, 0.25);
    install(p, cut(sine(150.0, 1.0)), "sine"); // the other buffer was never used: at once
    EXPECT_LT(playNote(h, 60).secondHarmonic, 0.03);

    install(p, cut(saw(150.0, 1.0), 7), "saw again");
    EXPECT_EQ(p.waveFileText(), "\"saw again\"  7 frames  (150 Hz)");
    EXPECT_EQ(p.waveFileFrameCount(), 7);
    int n = 0;
    p.materialFrames(4, n);
    EXPECT_EQ(n, 7);
    p.runMaintenance();
    EXPECT_LT(playNote(h, 60).secondHarmonic, 0.03) << "still the published sine";

    // The saw note was read until its voice ended, about 0.67 s in; the clock is at 1.5 s.
    h.render(48000 * 7 / 2);
    p.runMaintenance(); // 4.3 s since
    EXPECT_LT(playNote(h, 60).secondHarmonic, 0.03);
    h.render(48000);
    p.runMaintenance(); // 5.8 s since
    p.runMaintenance();
    EXPECT_GT(playNote(h, 60).secondHarmonic, 0.25);
}

TEST(WaveFileProcessor, TheAudioThreadNeitherAllocatesNorLocksWithFramesLoadedAndPending)
{
    testproc::ProcessorHarness h;
    auto& p = h.processor();
    playWavePartOnly(h);
    install(p, cut(saw(150.0, 1.0)), "a");
    h.render(2048, {{0, 60}});
    install(p, cut(sine(150.0, 1.0)), "b");
    install(p, cut(saw(150.0, 1.0)), "c"); // pending
    juce::AudioBuffer<float> buffer(2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    double energy = 0.0;
    {
        testalloc::ScopedAllocationCounter counter;
        for (int block = 0; block < 60; ++block)
        {
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1 + block % 5, 60 + block % 12, juce::uint8(100)),
                          block % 700);
            p.processBlock(buffer, midi);
            energy += buffer.getRMSLevel(0, 0, 1024);
        }
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_GT(energy, 0.1);
}
