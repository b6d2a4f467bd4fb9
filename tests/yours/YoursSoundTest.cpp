// A sound loaded onto METAL: what is kept of it, the caption, the refusals, and what METAL plays.

#include "YoursFixture.h"
#include "common/AllocCounter.h"
#include "library/analysis/SoundAnalysis.h"
#include "library/yours/LoadedSound.h"

#include <sys/stat.h>

using testproc::ProcessorHarness;
using yourstest::bell;
using yourstest::sameMaterial;

TEST(YoursSound, ALoadedBellBecomesTheMaterialAndKeepsAQuantisedExcerptFromItsOnset)
{
    ProcessorHarness h;
    auto& p = h.processor();
    const auto samples = bell();
    ASSERT_TRUE(p.loadSound(samples, 48000.0, "bell", "/nowhere/bell.wav"));

    const auto s = p.loadedSound();
    // Analysing the same samples between 40 and 12000 Hz (with 2.5 as the last argument) must give
    // the stored material bit for bit; the played material is its sanitised form.
    const auto analysis = aytumbo::materialFromSound(samples, 48000.0, 40.0f, 12000.0f, 2.5f);
    EXPECT_TRUE(s.loaded);
    EXPECT_TRUE(sameMaterial(s.material, analysis.material));
    EXPECT_TRUE(sameMaterial(p.getPlayedMaterial(), aytumbo::sanitiseMaterial(analysis.material)));
    EXPECT_NEAR(s.material.baseHz, 300.0f, 3.0f);
    // Ratio 0 is left out here because baseHz is checked against 300 Hz above.
    for (size_t k = 1; k < std::size(yourstest::kBellRatios); ++k)
        EXPECT_NEAR(s.material.ratio[k], yourstest::kBellRatios[k], 0.03) << k;
    EXPECT_EQ(p.paramValue("source"), 1.0f);
    EXPECT_EQ(s.name, "bell");
    EXPECT_EQ(s.path, "/nowhere/bell.wav");

    // The hum before 0.1 s stays below 5 % of the peak: the excerpt starts at the bell.
    ASSERT_EQ(s.excerpt.size(), size_t(2 * 48000 + 2));
    EXPECT_EQ(s.excerptRate, 48000.0);
    // 4800 frames is 0.1 s at 48 kHz, where the fixture's hum ends and the bell starts.
    const size_t onset = 4800;
    double peak = 0.0;
    for (size_t i = 0; i < s.excerpt.size(); ++i)
    {
        peak = std::max(peak, double(std::fabs(s.excerpt[i])));
        // Multiplying by 32767 must give a whole number: each excerpt sample is a 16-bit step.
        const float q = s.excerpt[i] * 32767.0f;
        ASSERT_EQ(q, std::nearbyint(q)) << i;
        const double expected = samples[onset + i] / 1.0; // the bell's own peak is 1 at its onset
        // The tolerance is one 16-bit step, the most that quantisation can move a sample.
        ASSERT_NEAR(s.excerpt[i], expected, 1.0 / 32767.0) << i;
    }
    EXPECT_EQ(peak, 1.0);
    // The playable copy is 96000 samples, while the excerpt holds 96002.
    EXPECT_EQ(p.playableSoundLength(), size_t(2 * 48000)); // prepared: 2 s at the playing rate
}

TEST(YoursSound, CaptionsNameTheSourceAndTheMutation)
{
    ProcessorHarness h;
    auto& p = h.processor();
    // With "source" at 0 the caption names the built-in material.
    EXPECT_EQ(p.yoursSourceText(), "METAL 48");
    p.mutateYours(0, 0.5f);
    EXPECT_EQ(p.yoursSourceText(), "METAL 48  - mutated");
    // Reset also clears the material history.
    p.resetYours();
    EXPECT_EQ(p.yoursSourceText(), "METAL 48");
    EXPECT_TRUE(p.metalSound().materialHistory.empty());

    // Source 1 with no sound loaded asks for a file instead of naming one.
    p.setParam("source", 1.0f);
    EXPECT_EQ(p.yoursSourceText(), "No sound loaded: Load WAV...");
    ASSERT_TRUE(p.loadSound(bell(), 48000.0, "Temple bell", {}));
    // The caption shows baseHz rounded to a whole number: a base near 300.4 Hz reads "(300 Hz)".
    const int hz = int(std::nearbyint(p.loadedSound().material.baseHz));
    EXPECT_EQ(p.yoursSourceText(), "\"Temple bell\"  (" + juce::String(hz) + " Hz)");
    p.mutateYours(3, 0.5f);
    // Only the end is checked, since the mutation may move the Hz shown.
    EXPECT_TRUE(p.yoursSourceText().endsWith(" Hz)  - mutated"));
}

TEST(YoursSound, SilenceAndUselessSoundsAreRefusedWithNothingChanged)
{
    ProcessorHarness h;
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSound(bell(), 48000.0, "bell", "a"));
    // "source" is set back to 0 and maintenance runs, so a refused load that switched it to 1
    // would show.
    p.setParam("source", 0.0f);
    p.runMaintenance();
    const auto before = p.loadedSound();
    const auto played = p.getPlayedMaterial();
    const size_t playable = p.playableSoundLength();

    // Six refusals: all zero, empty, 100 samples (shorter than an analysis frame), NaN samples, a
    // NaN rate and a zero rate.
    const struct
    {
        const char* what;
        std::vector<float> samples;
        double rate;
    } cases[] = {
        {"digital silence", std::vector<float>(96000, 0.0f), 48000.0},
        {"nothing", {}, 48000.0},
        {"shorter than a frame", std::vector<float>(100, 0.5f), 48000.0},
        {"not finite", std::vector<float>(96000, std::nanf("")), 48000.0},
        {"rate not finite", bell(), std::nan("")},
        {"rate zero", bell(), 0.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(p.loadSound(c.samples, c.rate, "other", "b")) << c.what;
        const auto after = p.loadedSound();
        EXPECT_EQ(after.name, before.name) << c.what;
        EXPECT_EQ(after.excerpt, before.excerpt) << c.what;
        EXPECT_TRUE(sameMaterial(after.material, before.material)) << c.what;
        EXPECT_TRUE(sameMaterial(p.getPlayedMaterial(), played)) << c.what;
        EXPECT_EQ(p.paramValue("source"), 0.0f) << c.what;
        EXPECT_EQ(p.playableSoundLength(), playable) << c.what;
    }
}

TEST(YoursSound, ASoundAt6000HzGivesAMaterialButNothingToPlayThrough)
{
    ProcessorHarness h;
    auto& p = h.processor();
    // 6000 Hz is too low a rate for an excerpt, yet the analysis still yields a material near 500
    // Hz and the source switches to 1.
    ASSERT_TRUE(p.loadSound(analysistest::sound(6000.0, 2.0, {{500.0, 0.8, 1.0}, {1300.0, 0.4, 0.7}}), 6000.0,
                            "low", {}));
    EXPECT_EQ(p.paramValue("source"), 1.0f);
    EXPECT_TRUE(p.loadedSound().excerpt.empty());
    EXPECT_EQ(p.playableSoundLength(), 0u);
    EXPECT_TRUE(p.yoursSourceText().startsWith("\"low\"  ("));
    EXPECT_NEAR(p.loadedSound().material.baseHz, 500.0f, 10.0f);
}

TEST(YoursSound, MetalPlaysThePartialsOfTheLoadedSound)
{
    ProcessorHarness h;
    yourstest::plainYours(h);
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSound(bell(), 48000.0, "bell", {}));
    const auto loaded = p.loadedSound();
    const float* ratio = loaded.material.ratio;

    // Note 72 at tune 0 strikes the material at 220 Hz.
    const auto out = h.renderMono(48000, {{0, 72}});
    ASSERT_TRUE(testsig::allFinite(out));
    constexpr size_t kFft = 16384;
    // The spectrum starts 480 frames (10 ms) in; 16384 points at 48 kHz give bins about 2.93 Hz
    // wide.
    const auto spectrum = testsig::magnitudeSpectrum(out, 480, kFft);
    for (int k = 0; k < 3; ++k)
    {
        const double f = 220.0 * ratio[k];
        // The point halfway to the next partial; for the last one the next is taken as 1.4 times
        // its ratio, so the point sits at 1.2 times it.
        const double between = 220.0 * (ratio[k] + (k < 2 ? ratio[k + 1] : ratio[k] * 1.4)) / 2.0;
        // Each partial must stand at least 20 dB above the level halfway to the next.
        EXPECT_GT(yourstest::levelNear(spectrum, f, 48000.0, kFft),
                  yourstest::levelNear(spectrum, between, 48000.0, kFft) + 20.0)
            << "partial " << k << " at " << f << " Hz";
    }
    // The strongest peak between 100 and 400 Hz is the first partial at 220 Hz.
    EXPECT_NEAR(testsig::spectralPeak(out, 480, kFft, 48000.0, 100.0, 400.0), 220.0, 2.0);
}

namespace
{
// METAL's note 72 at `offset`, the loaded bell passed straight out ("dry") or not.
std::vector<float> bellNote(double dry, long offset, std::vector<int> blocks = {})
{
    ProcessorHarness h;
    yourstest::plainYours(h);
    // "dry" is the only control the two calls differ by; "through" at 0 keeps the excerpt out of
    // the modes.
    h.set("dry", float(dry));
    h.set("through", 0.0f);
    h.set("decay", 0.1f);
    // An empty result marks a failed load, which callers assert against.
    if (!h.processor().loadSound(bell(), 48000.0, "bell", {})) return {};
    // offset plus 3 s leaves room for the 2 s excerpt after the note; only the left channel is
    // returned.
    return h.render(offset + 3 * 48000, {{offset, 72}}, std::move(blocks)).left;
}
} // namespace

TEST(YoursSound, TheExcerptPassesStraightOutFromTheNoteOnwardToTheSample)
{
    const auto withDry = bellNote(1.0, 0);
    const auto without = bellNote(0.0, 0);
    ASSERT_EQ(withDry.size(), without.size());
    ASSERT_FALSE(withDry.empty());
    std::vector<float> excerpt(withDry.size());
    // The two renders differ only in "dry", so their difference is the excerpt alone.
    for (size_t i = 0; i < withDry.size(); ++i) excerpt[i] = withDry[i] - without[i];
    // Onset 0 means the excerpt starts on the note's own sample.
    EXPECT_EQ(testsig::onset(excerpt, 1e-6), 0);
    // Audible through the whole 2 s excerpt and not after it (the 20 ms fade ends it).
    // Audible through the whole 2 s excerpt, fading as the bell does, and silent after it (the
    // copy's 20 ms fade ends it).
    EXPECT_GT(testsig::toDb(testsig::rms(excerpt, 0, 24000)), -50.0);
    // Frames 84000 to 95000 (1.75 to 1.98 s) are still above -100 dB, near the excerpt's end.
    EXPECT_GT(testsig::toDb(testsig::rms(excerpt, 84000, 95000)), -100.0);
    // From 96480 (2 s plus 10 ms) on, nothing above 1e-7 remains.
    EXPECT_LT(testsig::peak(excerpt, 2 * 48000 + 480), 1e-7);
    // The excerpt's strongest peak is the bell's base at 300 Hz, not the note's 220 Hz.
    EXPECT_NEAR(testsig::spectralPeak(excerpt, 0, 16384, 48000.0, 100.0, 2000.0), 300.0, 3.0);

    // The same note later, across block edges of odd sizes, is the same note shifted.
    const long k = 1037;
    // Blocks of 61, 512, 7 and 300 frames put block edges at odd places around and after the note
    // at frame 1037.
    const auto later = bellNote(1.0, k, {61, 512, 7, 300});
    for (size_t i = 0; i < withDry.size(); ++i) ASSERT_NEAR(later[i + size_t(k)], withDry[i], 1e-6) << i;
}

TEST(YoursSound, PlayingThroughTheSoundAllocatesNothing)
{
    // 256-frame blocks at 48 kHz, matching the buffer below.
    ProcessorHarness h(48000.0, 256);
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSound(bell(), 48000.0, "bell", {}));
    h.set("through", 1.0f);
    h.set("dry", 0.5f);
    // The first block is rendered outside the count.
    h.render(256); // first block out of the way
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    long allocations = 0;
    for (int block = 0; block < 40; ++block)
    {
        midi.clear();
        // A note starts every fifth block, at a sample offset equal to the block number, always
        // inside the 256 frames.
        if (block % 5 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 72 + block % 12, 1.0f), block % 200);
        // The counter covers processBlock only, not the MIDI set-up above it.
        testalloc::ScopedAllocationCounter counter;
        p.processBlock(buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0);
}

TEST(YoursSound, APrepareAtANewRateRebuildsThePlayableCopyAtOnce)
{
    ProcessorHarness h;
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSound(bell(), 48000.0, "bell", {}));
    // 2 s at 48 kHz.
    ASSERT_EQ(p.playableSoundLength(), size_t(96000));
    const size_t retired = p.retiredSoundCount();
    // 96 kHz doubles the copy to 192000 samples with no maintenance pass between.
    p.prepareToPlay(96000.0, 512); // no timer tick in between
    EXPECT_EQ(p.playableSoundLength(), size_t(192000));
    EXPECT_EQ(p.retiredSoundCount(), retired + 1); // the old copy is kept, not freed
    // Forgetting the sound retires the 96 kHz copy as well, two in all.
    p.forgetSound();
    EXPECT_EQ(p.playableSoundLength(), 0u);
    EXPECT_FALSE(p.loadedSound().loaded);
    EXPECT_EQ(p.retiredSoundCount(), retired + 2);
}

TEST(YoursSound, OnlyRegularFilesWithASoundExtensionMayBeOpenedFromAStoredPath)
{
    // createTempFile only gives a fresh name; createDirectory turns it into the folder that holds
    // the cases.
    const auto dir = juce::File::createTempFile("paths");
    ASSERT_TRUE(dir.createDirectory());
    const auto wav = dir.getChildFile("a.wav");
    ASSERT_TRUE(wav.replaceWithText("not really a sound"));
    // Only the name counts here: the reader refuses what the content is not.
    const auto named = [&dir](const char* name)
    {
        const auto file = dir.getChildFile(name);
        EXPECT_TRUE(file.replaceWithText("x"));
        return file;
    };
    const auto text = named("a.txt");
    const auto fifo = dir.getChildFile("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = dir.getChildFile("zero.wav");
    // The symbolic link carries a .wav name but points at a device, so the name alone must not
    // pass it.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(link, true));

    // Allowed: .wav, .aif, .aiff, .flac and .bwf in any case. Refused: .wave, a file never
    // created, text, .ogg, the FIFO, the link, the folder, an empty File and a missing .flac.
    const struct
    {
        juce::File file;
        bool allowed;
    } cases[] = {
        {wav, true},
        {named("a.aif"), true},
        {named("a.aiff"), true},
        {named("a.flac"), true},
        {named("b.bwf"), true},
        {named("B.WAV"), true}, // the extension in any case
        {named("c.Aif"), true},
        {named("d.FLAC"), true},
        {named("a.wave"), false},
        {dir.getChildFile("A.WAV"), false},
        {text, false},
        {named("a.ogg"), false}, // a format the instrument does not read
        {fifo, false},
        {link, false},
        {dir, false},
        {juce::File(), false},
        {dir.getChildFile("missing.flac"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aytumbo::isSoundFilePath(c.file), c.allowed) << c.file.getFullPathName();
    // The folder and everything in it, the FIFO and link included, are removed.
    dir.deleteRecursively();
}

TEST(YoursSound, AReplacedCopyIsFreed15SecondsAfterItsReplacementOnceNoVoiceReadsIt)
{
    ProcessorHarness h;
    auto& p = h.processor();
    h.set("through", 1.0f);
    ASSERT_TRUE(p.loadSound(bell(), 48000.0, "first", {}));
    // With "through" at 1 a METAL voice reads the first copy, so it is held when the second load
    // retires it.
    h.render(4800, {{0, 72}}); // a METAL voice feeds the first copy through its modes
    const size_t start = p.retiredSoundCount();
    ASSERT_TRUE(p.loadSound(bell(), 48000.0, "second", {}));
    ASSERT_EQ(p.retiredSoundCount(), start + 1);
    // freeRetiredSounds takes a millisecond time, so the test moves the clock forward by passing
    // later values.
    const uint32_t now = juce::Time::getMillisecondCounter();

    // Even a minute later the copy stays, because a voice still reads it.
    p.freeRetiredSounds(now + 60000); // a host that stopped rendering: the voice still holds it
    EXPECT_EQ(p.retiredSoundCount(), start + 1);
    p.releaseResources(); // the host lets go of its resources: the voices drop the sound
    // Once the voices let go, 1 s after the replacement is still too early.
    p.freeRetiredSounds(now + 1000);
    EXPECT_EQ(p.retiredSoundCount(), start + 1) << "not 15 s yet";
    p.freeRetiredSounds(now + 16000);
    EXPECT_EQ(p.retiredSoundCount(), 0u);

    // With no audio rendered at all, 60 replacements are freed 15 s after the last.
    for (int k = 0; k < 60; ++k) ASSERT_TRUE(p.loadSound(bell(), 48000.0, "again", {}));
    EXPECT_EQ(p.retiredSoundCount(), 60u);
    // 15001 ms after the last load, all 60 are freed.
    p.freeRetiredSounds(juce::Time::getMillisecondCounter() + 15001);
    EXPECT_EQ(p.retiredSoundCount(), 0u);
}
