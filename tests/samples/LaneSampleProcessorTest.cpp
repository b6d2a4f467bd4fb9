// Lane samples inside the processor: a lane set to Sample plays its sample at the note's pitch,
// through the audio callback, on its exact sample and without allocating; loading switches the
// source; refusals change nothing; a replaced sample is freed only when no voice can read it.

#include "SoundFiles.h"
#include "common/AllocCounter.h"
#include "common/ProcessorHarness.h"
#include "common/Signal.h"
#include "library/samples/LaneSampleFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace aytumbo;
using testproc::ProcessorHarness;

namespace
{
// The harness rate, and sineSample's default rate.
constexpr double kRate = 48000.0;

// Ties a sampled lane to its parameter IDs. source picks the sound (2 is Sample), tune shifts the
// pitch in semitones, length gets noDecay so a pitch test hears a steady tone, and baseNote plays
// the sample at its recorded pitch.
struct SampleLane
{
    int lane;
    const char* source;
    const char* tune;
    const char* length; // set to its "no decay" end in the pitch tests
    float noDecay;
    int baseNote; // the note that plays the sample as recorded
};
// Lanes 0, 1 and 4 use slots 0, 1 and 2. The noDecay values differ because each lane's length
// parameter takes a different value as its no-decay end.
const SampleLane kBodySample{0, "b_source", "b_tune", "b_decay", 1.0f, 36};
const SampleLane kSnareSample{1, "s_source", "s_tune", "s_length", 4.0f, 48};
const SampleLane kHatSample{4, "h_source", "h_tune", "h_decay", 3.0f, 84};

// Built directly, not through makeLaneSample, so nothing is trimmed, normalised or quantised. The
// cosine starts at its 0.9 peak, so the onset is the sample's first value. The length truncates:
// 0.2 s at 44100 Hz gives 8820 samples.
std::unique_ptr<LaneSample> sineSample(double hz, double seconds, double rate = kRate)
{
    auto s = std::make_unique<LaneSample>();
    s->sampleRate = rate;
    s->samples.resize(size_t(seconds * rate));
    for (size_t i = 0; i < s->samples.size(); ++i)
        s->samples[i] = float(0.9 * std::cos(2.0 * M_PI * hz * double(i) / rate)); // peaks at its first sample
    return s;
}

// Installs the sample first, then sets the source to 2 (Sample), the same value a successful
// loadLaneSample leaves behind.
void giveSample(ProcessorHarness& h, const SampleLane& l, std::unique_ptr<LaneSample> s)
{
    h.processor().installSample(sampleSlotOfLane(l.lane), std::move(s), "test");
    h.set(l.source, 2.0f);
}

// Counts gesture begins and ends separately, so a load that wraps its source change in one gesture
// shows begins == ends == 1.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0, changes = 0;
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }
};
} // namespace

TEST(LaneSamples, ALaneSetToSamplePlaysItFromTheNotesSampleAtTheNotesPitch)
{
    struct Case
    {
        SampleLane lane;
        int note;
        float tune;
        double hz;
    };
    // The expected pitch is 1000 * 2^((note - baseNote + tune) / 12). SNARE at 55 is +7 semitones,
    // about 1498 Hz. HIHAT at 96 with tune -24 is +12 - 24 = -12, giving 500 Hz. BODY at 24 with
    // tune +12 cancels to 1000 Hz.
    const Case cases[] = {
        {kBodySample, 36, 0.0f, 1000.0},
        {kBodySample, 24, 12.0f, 1000.0},
        {kBodySample, 36, -12.0f, 500.0},
        {kSnareSample, 48, 0.0f, 1000.0},
        {kSnareSample, 55, 0.0f, 1000.0 * std::pow(2.0, 7.0 / 12.0)},
        {kSnareSample, 48, 12.0f, 2000.0},
        {kHatSample, 84, 0.0f, 1000.0},
        {kHatSample, 96, -24.0f, 500.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane.lane << " note " << c.note << " tune " << c.tune);
        ProcessorHarness h(kRate, 512);
        giveSample(h, c.lane, sineSample(1000.0, 1.0));
        h.set(c.lane.tune, c.tune);
        // Holds the lane at its no-decay end so the level stays steady across the 8192-sample
        // spectrum window.
        h.set(c.lane.length, c.lane.noDecay);
        const auto out = h.render(16384, {{1000, c.note}});
        // The sample starts at 0.9, far above 1e-4, so the first output sample over the threshold
        // is exactly the note's position, 1000.
        EXPECT_EQ(testsig::onset(out.left, 1e-4), 1000);
        // A 1 % tolerance: 10 Hz at 1000 Hz, 5 Hz at 500 Hz.
        EXPECT_NEAR(testsig::spectralPeak(out.left, 1000, 8192, kRate), c.hz, 0.01 * c.hz);
        EXPECT_EQ(out.left, out.right); // BODY and HIHAT are mono, SNARE's sample goes to both sides
    }
}

TEST(LaneSamples, SampleSourceWithAnEmptySlotPlaysTheLanesOwnSound)
{
    for (const SampleLane& l : {kBodySample, kSnareSample, kHatSample})
    {
        SCOPED_TRACE(l.lane);
        ProcessorHarness synth(kRate, 512), emptySample(kRate, 512);
        // Only the source differs between the two harnesses, and this slot stays empty.
        emptySample.set(l.source, 2.0f);
        const std::vector<testproc::Note> notes{{100, l.baseNote}, {3000, l.baseNote + 3}};
        const auto a = synth.render(8192, notes);
        const auto b = emptySample.render(8192, notes);
        // Rules out two silent renders that would compare equal for no reason.
        EXPECT_GT(testsig::peak(a.left), 0.01);
        // Sample-for-sample equality, not similarity: with an empty slot, the Sample source gives
        // exactly the lane's own synthesis.
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
    }
}

TEST(LaneSamples, BodyDecayBelowHalfShortensTheNoteFromTheSamplesLength)
{
    // A one-second sample at its own pitch: decay 0 falls 60 dB in 0.08 s; 0.5 and up plays on.
    for (float decay : {0.0f, 0.25f, 0.6f})
    {
        SCOPED_TRACE(decay);
        ProcessorHarness h(kRate, 512);
        giveSample(h, kBodySample, sineSample(1000.0, 1.0));
        h.set("b_decay", decay);
        const auto out = h.render(48000, {{0, 36}});
        if (decay >= 0.5f)
        {
            // At 0.6 the one-second sample plays on, so the RMS near the end matches the RMS near
            // the start within 0.01.
            EXPECT_NEAR(testsig::rms(out.left, 40000, 44800), testsig::rms(out.left, 2400, 7200), 0.01);
            continue;
        }
        // The 60 dB time grows linearly with decay: 0.25 gives 1.84 * 0.25 + 0.08 = 0.54 s, so the
        // target slope is about -111 dB/s, within 5 %.
        const double length = 1.84 * decay + 0.08;
        // Measured from 10 ms in to 60 % of that time, which for decay 0.25 ends at sample 15552.
        const double slope = testsig::decaySlopeDbPerSecond(out.left, 480, size_t(0.6 * length * kRate), 240, kRate);
        EXPECT_NEAR(slope, -60.0 / length, 0.05 * 60.0 / length);
    }
}

TEST(LaneSamples, HihatChokeFadesTheHatsStillRinging)
{
    // A 200 Hz hat at 0, a 400 Hz one at 24000: with "h_choke" 0 the first is gone 1 ms later.
    for (float choke : {0.0f, 1.0f})
    {
        SCOPED_TRACE(choke);
        ProcessorHarness h(kRate, 512);
        giveSample(h, kHatSample, sineSample(200.0, 2.0));
        h.set("h_decay", 3.0f);
        h.set("h_choke", choke);
        // Note 96 is 12 semitones above the hat's base note 84, which makes the 200 Hz sample play
        // at 400 Hz. The spectrum starts 480 samples (10 ms) after the second hit.
        const auto out = h.render(24000 + 480 + 8192, {{0, 84}, {24000, 96}});
        const auto mag = testsig::magnitudeSpectrum(out.left, 24480, 8192);
        // The bins are 200 * 8192 / 48000 = 34.1, rounded to 34, and 68 for 400 Hz.
        const double low = mag[size_t(std::lround(200.0 * 8192 / kRate))];
        const double high = mag[size_t(std::lround(400.0 * 8192 / kRate))];
        // With choke 0, the first hat must sit more than 40 dB below the second. With choke 1,
        // both ring at about the same level.
        if (choke < 0.999f)
            EXPECT_LT(testsig::toDb(low / high), -40.0);
        else
            EXPECT_NEAR(testsig::toDb(low / high), 0.0, 3.0);
    }
}

TEST(LaneSamples, AHitAtOffsetKIsTheHitAtZeroShiftedWhateverTheBlocks)
{
    for (const SampleLane& l : {kBodySample, kSnareSample, kHatSample})
    {
        SCOPED_TRACE(l.lane);
        // Each call builds a new harness, so no voice state passes between the two renders.
        auto renderAt = [&](long at, std::vector<int> blocks)
        {
            ProcessorHarness h(kRate, 512);
            // A 44100 Hz sample against the 48000 Hz harness, played at baseNote + 2, so the pitch
            // is shifted as well as the rate.
            giveSample(h, l, sineSample(300.0, 0.2, 44100.0));
            return h.render(at + 12000, {{at, l.baseNote + 2}}, blocks).left;
        };
        const auto first = renderAt(100, {512});
        // The second render is shifted by 777 samples and split into uneven blocks, yet it must
        // match the first render within 1e-6 at every sample.
        const auto later = renderAt(100 + 777, {64, 1000, 77});
        for (size_t i = 0; i < 12000; ++i) ASSERT_NEAR(later[i + 777], first[i], 1e-6) << i;
    }
}

TEST(LaneSamples, TheAudioCallbackDoesNotAllocateWhileSamplesPlay)
{
    ProcessorHarness h(kRate, 2048);
    auto& proc = h.processor();
    for (const SampleLane& l : {kBodySample, kSnareSample, kHatSample})
        giveSample(h, l, sineSample(500.0, 0.5));
    h.set("h_choke", 0.2f);
    // The buffer and the MidiBuffer are made before counting starts. ensureSize reserves room, so
    // the addEvent calls inside the counted loop do not have to grow it.
    juce::AudioBuffer<float> buffer(2, 2048);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    // Renders once before counting, so first-use allocations fall outside the measured region.
    h.render(2048, {{0, 36}, {0, 48}, {0, 84}}); // warm the parameter cache

    testalloc::ScopedAllocationCounter counter;
    for (int block = 0; block < 100; ++block)
    {
        midi.clear();
        for (int k = 0; k < 12; ++k)
            midi.addEvent(juce::MidiMessage::noteOn(1, (k % 3 == 0 ? 36 : k % 3 == 1 ? 50 : 86) + k % 2, 0.8f), k * 97);
        // Block lengths vary between 1 and 2048: block 0 is 1 sample, block 1 is 390, and block 6
        // is 1 + 2334 % 2048 = 287.
        const int n = 1 + (block * 389) % 2048;
        // The view wraps the existing channel pointers with n samples, so no new buffer is made.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        proc.processBlock(view, midi);
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST(LaneSamples, LoadingInstallsTheSampleAndSwitchesTheSourceInOneGesture)
{
    // 4410 samples (0.1 s) of silence, then a 0.5 s hit peaking at 0.4. Loading trims the silence
    // and normalises, so the slot holds 22050 samples and its first overview bucket is near 0.9.
    const auto file = soundfiles::writeMono("Rim Shot", soundfiles::Kind::wav, 44100.0,
                                            soundfiles::hitAfterSilence(44100.0, 4410, 0.5, 0.4f));
    for (const SampleLane& l : {kBodySample, kSnareSample, kHatSample})
    {
        SCOPED_TRACE(l.lane);
        ProcessorHarness h(kRate, 512);
        auto& proc = h.processor();
        GestureCounter gestures;
        auto* source = proc.getParameterTree().getParameter(l.source);
        // Listens on the source parameter only, so the counts cover just the source switch that
        // the load makes.
        source->addListener(&gestures);
        EXPECT_EQ(proc.laneSample(l.lane), nullptr);

        ASSERT_TRUE(proc.loadLaneSample(l.lane, file));
        source->removeListener(&gestures);
        EXPECT_EQ(proc.paramValue(l.source), 2.0f);
        EXPECT_EQ(gestures.begins, 1);
        EXPECT_EQ(gestures.ends, 1);
        EXPECT_EQ(proc.laneSampleName(l.lane), "Rim Shot");
        const LaneSample* s = proc.laneSample(l.lane);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->samples.size(), size_t(0.5 * 44100));
        EXPECT_EQ(proc.laneSampleOverview(l.lane, 10).size(), 10u);
        EXPECT_NEAR(proc.laneSampleOverview(l.lane, 10)[0], 0.9, 1e-4);

        // Wave and Synth hide the sample from the audio thread without dropping it.
        h.set(l.source, 1.0f);
        // The test also checks that switching back to 2 returns the very pointer s, so the sample
        // was kept, not rebuilt.
        EXPECT_EQ(proc.laneSample(l.lane), nullptr);
        EXPECT_NE(proc.laneWave(l.lane), nullptr);
        h.set(l.source, 2.0f);
        EXPECT_EQ(proc.laneSample(l.lane), s);
        EXPECT_EQ(proc.laneWave(l.lane), nullptr);
    }
}

TEST(LaneSamples, ARefusedLoadChangesNothing)
{
    using namespace soundfiles;
    const auto good = writeMono("Good", Kind::aiff, 44100.0, hitAfterSilence(44100.0, 0, 0.3, 0.5f));
    const auto garbage = scratch("words.wav");
    garbage.replaceWithText("no sound in here");
    struct Case
    {
        const char* what;
        int lane;
        juce::File file;
    };
    const Case cases[] = {
        {"MACHINE", 2, good},
        {"METAL", 3, good},
        {"another lane number", 7, good},
        {"a missing file", 0, scratch("nothing.wav")},
        {"text", 0, garbage},
        {"7999 Hz", 0, writeMono("slow", Kind::wav, 7999.0, std::vector<float>(1000, 0.5f))},
        {"silence", 0, writeMono("silent", Kind::flac, 44100.0, std::vector<float>(1000, 0.0f))},
        {"no samples", 0, writeRawWav("none", 1, 44100, {})},
        {"200 channels", 0, writeRawWav("wide", 200, 44100, std::vector<int16_t>(2000, 1000))},
        {"768001 Hz", 0, writeRawWav("fast", 1, 768001, std::vector<int16_t>(2000, 1000))},
        {"too short", 0, writeMono("blip", Kind::wav, 44100.0, std::vector<float>(10, 0.5f))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProcessorHarness h(kRate, 512);
        auto& proc = h.processor();
        // Each case starts from a new harness with Good loaded into BODY, so every refusal is
        // checked against the same state.
        ASSERT_TRUE(proc.loadLaneSample(0, good));
        h.set("b_source", 1.0f); // a refused load must not switch the source back to Sample
        // The overview can be read while the source is Wave. laneSample returns null unless the
        // source is Sample, hence the brief switch to 2 to capture the pointer.
        const auto overview = proc.laneSampleOverview(0, 50);
        h.set("b_source", 2.0f);
        const LaneSample* before = proc.laneSample(0);
        h.set("b_source", 1.0f);

        // METAL's and MACHINE's parameters are recorded because the cases for lanes 2 and 3 must
        // leave them unchanged as well.
        const float metalSource = proc.paramValue("source"), machineWave = proc.paramValue("m_wave");

        EXPECT_FALSE(proc.loadLaneSample(c.lane, c.file));
        EXPECT_EQ(proc.paramValue("b_source"), 1.0f);
        EXPECT_EQ(proc.paramValue("source"), metalSource);
        EXPECT_EQ(proc.paramValue("m_wave"), machineWave);
        EXPECT_EQ(proc.laneSampleName(0), "Good");
        EXPECT_EQ(proc.laneSampleOverview(0, 50), overview);
        h.set("b_source", 2.0f);
        EXPECT_EQ(proc.laneSample(0), before);
        // Nothing was replaced, so no sample is waiting in the retired list.
        EXPECT_EQ(proc.retiredSampleCount(), 0u);
        for (int lane : {1, 4}) EXPECT_TRUE(proc.laneSampleName(lane).isEmpty());
    }
}

TEST(LaneSamples, EverySampleGivenToASlotIsANewGenerationEvenUnderTheSameName)
{
    using namespace soundfiles;
    ProcessorHarness h(kRate, 512);
    auto& proc = h.processor();
    // The empty slot's generation serves only as a baseline; the checks compare changes, not
    // values.
    const uint32_t empty = proc.laneSampleGeneration(1);
    // A lane without a slot reports 0.
    EXPECT_EQ(proc.laneSampleGeneration(2), 0u) << "MACHINE has no slot";

    ASSERT_TRUE(proc.loadLaneSample(1, writeMono("Clap", Kind::wav, 44100.0, hitAfterSilence(44100.0, 0, 0.3, 0.5f))));
    const uint32_t first = proc.laneSampleGeneration(1);
    EXPECT_NE(first, empty);

    // Another recording written under the same file name: the name stays, the sample does not.
    ASSERT_TRUE(proc.loadLaneSample(1, writeMono("Clap", Kind::wav, 44100.0, hitAfterSilence(44100.0, 0, 0.1, 0.9f))));
    // The name matches the earlier load, but the generation still has to change because the
    // content differs.
    EXPECT_EQ(proc.laneSampleName(1), "Clap");
    const uint32_t second = proc.laneSampleGeneration(1);
    EXPECT_NE(second, first);

    // A refused load and the other lanes leave it alone.
    EXPECT_FALSE(proc.loadLaneSample(1, scratch("nothing.wav")));
    ASSERT_TRUE(proc.loadLaneSample(4, writeMono("Tick", Kind::wav, 44100.0, hitAfterSilence(44100.0, 0, 0.2, 0.5f))));
    EXPECT_EQ(proc.laneSampleGeneration(1), second);

    // Emptying the slot is a change too.
    proc.installSample(sampleSlotOfLane(1), nullptr, {});
    // Installing nullptr empties slot 1 and still counts as a new generation.
    EXPECT_NE(proc.laneSampleGeneration(1), second);
}
