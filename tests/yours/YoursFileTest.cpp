// Sound files loaded onto METAL, and the file a stored SOUND element falls back to.

#include "YoursFixture.h"
#include "library/yours/LoadedSound.h"
#include "library/yours/Pcm16Text.h"
#include "library/samples/SoundFile.h"
#include "samples/SoundFiles.h"

#include <sys/stat.h>

#include <functional>

using testproc::ProcessorHarness;
using yourstest::sameMaterial;

// The buffers are 30 s at 48 kHz (1,440,000 frames), three times the 10 s the loader reads, so the
// burst at 15 s is only outside the excerpt if the 10 s limit holds.
TEST(YoursFile, AStereoFileIsReadForTenSecondsAndItsChannelsAveraged)
{
    // Left: a hum at 0.06 for 1 s, then the bell; right: silence. Mono: the hum at 0.03 is above
    // 5 % of the bell's mono peak (0.5), so the excerpt starts with it. A burst at 15 s (mono 1.0)
    // would lift the threshold above the hum if it were read.
    const double rate = 48000.0;
    std::vector<float> left(size_t(30 * rate), 0.0f), right(left.size(), 0.0f);
    // The hum fills the first 48000 frames of the left channel only, so its mono value is 0.03:
    // half of 0.06, because the right channel is zero there.
    for (size_t i = 0; i < size_t(rate); ++i) left[i] = float(0.06 * std::sin(2.0 * M_PI * 97.0 * double(i) / rate));
    const auto bell = yourstest::bell(rate, 3.0);
    // The bell is copied in from frame 48000, right after the hum, so its onset sits at 1 s.
    std::copy(bell.begin(), bell.end(), left.begin() + long(rate));
    // The burst alternates +1 and -1 on both channels for 4800 frames (0.1 s), so its mono value
    // is plus or minus 1.0, twice the bell's mono peak.
    for (size_t i = size_t(15 * rate); i < size_t(15.1 * rate); ++i) left[i] = right[i] = i % 2 ? 1.0f : -1.0f;
    const auto file = soundfiles::write("long stereo", soundfiles::Kind::wav, rate, {left, right});

    ProcessorHarness h;
    auto& p = h.processor();
    // A successful file load also switches "source" to 1, as the checks below require.
    ASSERT_TRUE(p.loadSoundFile(file));
    const auto s = p.loadedSound();
    EXPECT_EQ(s.name, "long stereo");
    EXPECT_EQ(s.path, file.getFullPathName());
    EXPECT_EQ(p.paramValue("source"), 1.0f);

    // Reading the file directly with the same 10 s limit gives the mono samples the processor
    // should have cut its excerpt from; comparing cutExcerpt of them with the stored excerpt
    // checks the loader used exactly this read.
    const auto read = aytumbo::readSoundFile(file, 10.0);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.samples.size(), size_t(10 * rate));
    // Frame 48010 lies inside the bell, where the right channel is silent, so averaging the
    // channels halves the left value.
    EXPECT_NEAR(read.samples[size_t(rate) + 10], 0.5f * left[size_t(rate) + 10], 1e-5);
    EXPECT_EQ(s.excerpt, aytumbo::cutExcerpt(read.samples, rate));
    // 2 s at 48 kHz plus 2 samples: 96002, the same excerpt length as for a bell loaded from
    // samples.
    ASSERT_EQ(s.excerpt.size(), size_t(2 * rate + 2));
    // The hum leads (at most 0.06 once scaled by 1 / 0.5); the bell would start at 1.
    EXPECT_GT(std::fabs(s.excerpt[0]), 0.05f);
    EXPECT_LE(std::fabs(s.excerpt[0]), 0.0601f);
}

TEST(YoursFile, UnreadableFilesAreRefusedWithNothingChanged)
{
    ProcessorHarness h;
    auto& p = h.processor();
    // A bell is loaded first so each refused file has a non-empty name, excerpt and material that
    // it must leave unchanged.
    ASSERT_TRUE(p.loadSound(yourstest::bell(), 48000.0, "bell", {}));
    const auto before = p.loadedSound();
    const auto text = soundfiles::scratch("words.wav");
    // The text has a sound extension, so the refusal has to come from reading the content, not
    // from the name.
    ASSERT_TRUE(text.replaceWithText("no sound in here"));
    // Four refusals: text content, no file at all, a readable WAV of one second of digital
    // silence, and a scratch entry with an empty name.
    const juce::File cases[] = {
        text,
        soundfiles::scratch("missing.wav"),
        soundfiles::writeMono("silent", soundfiles::Kind::wav, 48000.0, std::vector<float>(48000, 0.0f)),
        soundfiles::scratch(""),
    };
    for (const auto& file : cases)
    {
        // Streaming the full path into the failure message names the case that failed.
        EXPECT_FALSE(p.loadSoundFile(file)) << file.getFullPathName();
        const auto after = p.loadedSound();
        EXPECT_EQ(after.name, before.name);
        EXPECT_EQ(after.excerpt, before.excerpt);
        EXPECT_TRUE(sameMaterial(after.material, before.material));
    }
}

TEST(YoursFile, ASoundElementWithoutUsableSamplesFallsBackToItsFile)
{
    const auto bellFile = soundfiles::writeMono("bell", soundfiles::Kind::wav, 48000.0, yourstest::bell());
    const auto fifo = soundfiles::scratch("pipe.wav");
    // mkfifo creates a named pipe readable and writable by the owner only (0600) and returns 0 on
    // success; the test relies on POSIX.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);

    ProcessorHarness h;
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSoundFile(bellFile));
    const auto loaded = p.loadedSound();
    juce::XmlElement stored("SOUND");
    // The element holds the loaded bell as stored; each case below copies it and overrides only
    // "pcm" and "path".
    p.writeSoundXml(stored);
    // 96003 samples is one past the 96002 the state tests accept as the longest excerpt, so the
    // stored samples are always refused and the path alone decides whether an excerpt comes back.
    const std::vector<float> tooLong(2 * 48000 + 3, 0.5f);

    const struct
    {
        const char* what;
        juce::String path;
        bool excerpt;
    } cases[] = {
        {"the file", bellFile.getFullPathName(), true},
        {"a FIFO named .wav", fifo.getFullPathName(), false}, // opening it would block for ever
        {"a device", "/dev/zero", false},
        {"a relative path", "bell.wav", false},
        {"no file there", soundfiles::scratch("gone.wav").getFullPathName(), false},
    };
    for (const auto& c : cases)
    {
        // Copying keeps each case independent of the attributes the previous case set.
        juce::XmlElement e(stored);
        e.setAttribute("pcm", aytumbo::writePcm16Text(tooLong.data(), tooLong.size()));
        e.setAttribute("path", c.path);
        p.readSoundXml(e);
        const auto s = p.loadedSound();
        EXPECT_TRUE(s.loaded) << c.what;
        // The material matches the loaded one for every case, so a file that is read supplies only
        // the excerpt.
        EXPECT_TRUE(sameMaterial(s.material, loaded.material)) << c.what; // not analysed again
        // Only the regular .wav file at an absolute path restores the excerpt; the FIFO, the
        // device, the relative path and the missing file each leave it empty.
        EXPECT_EQ(s.excerpt, c.excerpt ? loaded.excerpt : std::vector<float>{}) << c.what;
        // The playable copy follows the excerpt: positive exactly when an excerpt was restored.
        EXPECT_EQ(p.playableSoundLength() > 0, c.excerpt) << c.what;
    }
}

TEST(YoursFile, AStoredPathToAnOggFileIsNeverReadAgain)
{
    ProcessorHarness h;
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSound(yourstest::bell(), 48000.0, "bell", {}));
    const auto loaded = p.loadedSound();
    juce::XmlElement stored("SOUND");
    p.writeSoundXml(stored);
    const std::vector<float> tooLong(2 * 48000 + 3, 0.5f);
    // Encoded once and reused as the "pcm" attribute of every case without usable samples.
    const auto unusable = aytumbo::writePcm16Text(tooLong.data(), tooLong.size());

    // The SOUND element reaches the sound as a METAL lane preset's does, and as a project state's.
    const struct
    {
        const char* what;
        std::function<void(const juce::XmlElement&)> read;
    } readers[] = {
        {"a preset's SOUND", [&p](const juce::XmlElement& e) { p.readSoundXml(e); }},
        {"a project state",
         [&p](const juce::XmlElement& e)
         {
             // The project-state route takes the processor's own current state, swaps its YOURS
             // child's SOUND for the test element and loads the result, so the element arrives as
             // it would from a host.
             juce::MemoryBlock block;
             p.getStateInformation(block);
             auto doc = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
             ASSERT_NE(doc, nullptr);
             auto* yours = doc->getChildByName("YOURS");
             ASSERT_NE(yours, nullptr);
             // Passing true deletes the old SOUND, leaving the test element as the only one.
             yours->removeChildElement(yours->getChildByName("SOUND"), true);
             yours->addChildElement(new juce::XmlElement(e));
             juce::AudioProcessor::copyXmlToBinary(*doc, block);
             p.setStateInformation(block.getData(), int(block.getSize()));
         }},
    };
    // The Ogg files hold the bell: read, any of them would give an excerpt.
    const auto bell = yourstest::bell(48000.0, 1.0);
    // Each Ogg file is tried with and without usable samples, through both readers: four cases per
    // file.
    for (const auto& file : soundfiles::oggFiles(bell))
        for (bool usablePcm : {false, true})
            for (const auto& reader : readers)
            {
                SCOPED_TRACE(juce::String(reader.what) + ", " + file.what +
                             (usablePcm ? ", usable pcm" : ""));
                juce::XmlElement e(stored);
                // With usable samples the excerpt must come from them; without, the Ogg path is
                // the only source left and must be refused.
                if (!usablePcm) e.setAttribute("pcm", unusable);
                e.setAttribute("path", file.file.getFullPathName());
                reader.read(e);
                const auto s = p.loadedSound();
                EXPECT_TRUE(s.loaded);
                EXPECT_TRUE(sameMaterial(s.material, loaded.material));
                // The path is kept in the loaded sound even though the file behind it is never
                // read.
                EXPECT_EQ(s.path, file.file.getFullPathName());
                EXPECT_EQ(s.excerpt, usablePcm ? loaded.excerpt : std::vector<float>{});
                EXPECT_EQ(p.playableSoundLength() > 0, usablePcm);
            }
}
