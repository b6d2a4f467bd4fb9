// Damaged and unusual sound files (HostileSoundFiles.h) reach the reader through every way a
// user's file does: the reader itself at each loader's length, the three loaders, a preset's
// SOUND element and a project state that name the file by path. Each is refused, changing
// nothing, or read exactly as a plain file of the same samples; none crashes, hangs or costs more
// than a few megabytes.

#include "HeldContent.h"
#include "HostileSoundFiles.h"
#include "SameSamples.h"
#include "common/AllocCounter.h"
#include "library/samples/SoundFile.h"
#include "library/samples/SoundFileContainer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace aytumbo;
using namespace soundfiles;

namespace
{
constexpr double kReadSeconds[] = {6.0, 10.0, 20.0}; // what a lane sample, METAL and MACHINE read

// A SOUND element that has lost its samples ("pcm"), as a METAL preset or a project state may
// hold it: its material stays, and its file is read again from `path`.
class StoredSound
{
public:
    StoredSound()
    {
        testproc::ProcessorHarness donor;
        EXPECT_TRUE(donor.processor().loadSound(yourstest::bell(), 48000.0, "bell", {}));
        material = donor.processor().loadedSound().material;
        juce::MemoryBlock block;
        donor.processor().getStateInformation(block);
        state = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
        if (state == nullptr) return;
        if (auto* yours = state->getChildByName("YOURS"))
            if (auto* element = yours->getChildByName("SOUND"))
            {
                element->removeAttribute("pcm");
                sound = element;
            }
    }

    bool ok() const { return sound != nullptr; }

    juce::XmlElement elementNaming(const juce::File& file) const
    {
        juce::XmlElement e(*sound);
        e.setAttribute("path", file.getFullPathName());
        return e;
    }

    juce::MemoryBlock stateNaming(const juce::File& file) const
    {
        juce::XmlElement named(*state);
        named.getChildByName("YOURS")->getChildByName("SOUND")->setAttribute("path", file.getFullPathName());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(named, block);
        return block;
    }

    MetalMaterial material;

private:
    std::unique_ptr<juce::XmlElement> state;
    const juce::XmlElement* sound = nullptr; // inside state
};

// The loaded sound a SOUND element whose file was refused leaves: loaded, its material, no
// excerpt to play.
void expectNoExcerpt(AyTumboProcessor& p, const StoredSound& stored, const juce::File& file)
{
    const auto s = p.loadedSound();
    EXPECT_TRUE(s.loaded);
    EXPECT_EQ(s.path, file.getFullPathName());
    EXPECT_TRUE(yourstest::sameMaterial(s.material, stored.material));
    EXPECT_TRUE(s.excerpt.empty());
    EXPECT_EQ(p.playableSoundLength(), 0u);
}

// What every way in made of a file, by value: each loader's answer and content, and the excerpt
// a SOUND element and a state naming the file left.
struct Taken
{
    std::vector<bool> loaded;
    std::vector<float> bodySample;
    juce::String bodyName;
    std::vector<float> excerpt;
    double excerptRate = 0.0;
    MetalMaterial material{};
    std::vector<float> waveFrames;
    juce::String waveText;
    std::vector<float> parameters;
    std::vector<float> elementExcerpt, stateExcerpt;
};

Taken takeThrough(const juce::File& file, const StoredSound& stored)
{
    testproc::ProcessorHarness h;
    auto& p = h.processor();
    Taken t;
    for (const auto& loader : fileLoaders()) t.loaded.push_back(loader.load(p, file));
    if (const auto* sample = p.laneSample(0)) t.bodySample = sample->samples;
    t.bodyName = p.laneSampleName(0);
    const auto sound = p.loadedSound();
    t.excerpt = sound.excerpt;
    t.excerptRate = sound.excerptRate;
    t.material = sound.material;
    int frames = 0;
    t.waveFrames = p.materialFrames(kMachineFromFile, frames);
    t.waveText = p.waveFileText();
    for (auto* parameter : p.getParameters()) t.parameters.push_back(parameter->getValue());
    p.readSoundXml(stored.elementNaming(file));
    t.elementExcerpt = p.loadedSound().excerpt;
    const auto state = stored.stateNaming(file);
    p.setStateInformation(state.getData(), int(state.getSize()));
    t.stateExcerpt = p.loadedSound().excerpt;
    return t;
}

void expectSameTaken(const Taken& got, const Taken& expected)
{
    EXPECT_EQ(got.loaded, expected.loaded);
    expectSameSamples(got.bodySample, expected.bodySample, "BODY's sample");
    EXPECT_EQ(got.bodyName, expected.bodyName);
    expectSameSamples(got.excerpt, expected.excerpt, "METAL's excerpt");
    EXPECT_EQ(got.excerptRate, expected.excerptRate);
    EXPECT_TRUE(yourstest::sameMaterial(got.material, expected.material));
    expectSameSamples(got.waveFrames, expected.waveFrames, "MACHINE's frames");
    EXPECT_EQ(got.waveText, expected.waveText);
    expectSameSamples(got.parameters, expected.parameters, "parameters");
    expectSameSamples(got.elementExcerpt, expected.elementExcerpt, "a SOUND element's excerpt");
    expectSameSamples(got.stateExcerpt, expected.stateExcerpt, "a state's excerpt");
}

// A plain 32-bit float mono WAV of `samples` at `rate`: what a read row's file must load as.
Bytes floatWav(double rate, const std::vector<float>& samples)
{
    Pcm pcm;
    pcm.bits = 32;
    pcm.real = true;
    pcm.reals.assign(samples.begin(), samples.end());
    return wavFile(pcm, uint32_t(rate));
}

// Bytes `who` ("self" for the process, "thread-self" for this thread) has read through read()
// and its kind.
long long bytesRead(const char* who)
{
    std::ifstream io(std::string("/proc/") + who + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// What reading the file at 20 s costs this thread in bytes read, and what it gives. The count
// includes one read of /proc's own file, of a little more than 100 bytes.
SoundFile readCounting(const juce::File& file, long long& bytes)
{
    const long long before = bytesRead("thread-self");
    SoundFile sound = readSoundFile(file, 20.0);
    bytes = bytesRead("thread-self") - before;
    return sound;
}
} // namespace

TEST(HostileSoundFiles, TheReaderRefusesEachOrReadsExactlyTheFramesItHolds)
{
    for (const auto& row : hostileFiles())
    {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.file.existsAsFile());
        if (row.byChunks)
        {
            SoundFileInput input(row.file);
            EXPECT_EQ(soundFileStartOf(input).container, SoundContainer::none) << "not refused by its chunks";
        }
        for (double seconds : kReadSeconds)
        {
            SCOPED_TRACE(testing::Message() << seconds << " s");
            const SoundFile sound = readSoundFile(row.file, seconds);
            if (row.outcome == Outcome::refused)
            {
                EXPECT_FALSE(sound.ok);
                EXPECT_EQ(sound.error, row.error);
                EXPECT_TRUE(sound.samples.empty());
                continue;
            }
            ASSERT_TRUE(sound.ok) << sound.error;
            EXPECT_EQ(sound.sampleRate, row.rate);
            expectSameSamples(sound.samples, row.samples, "samples"); // v * 2^-(n-1), channels averaged
            EXPECT_EQ(sound.fileLength, juce::int64(row.samples.size()));
        }
    }
}

TEST(HostileSoundFiles, ARefusedFileChangesNothingThroughAnyLoaderPresetOrState)
{
    const StoredSound stored;
    ASSERT_TRUE(stored.ok());
    for (const auto& row : hostileFiles())
    {
        if (row.outcome != Outcome::refused) continue;
        SCOPED_TRACE(row.what);
        testproc::ProcessorHarness h;
        auto& p = h.processor();
        holdABell(h);
        const Held before = heldBy(p);
        for (const auto& loader : fileLoaders())
        {
            SCOPED_TRACE(loader.what);
            EXPECT_FALSE(loader.load(p, row.file));
            expectSame(heldBy(p), before);
        }
        p.readSoundXml(stored.elementNaming(row.file));
        expectNoExcerpt(p, stored, row.file);
        const auto state = stored.stateNaming(row.file);
        p.setStateInformation(state.getData(), int(state.getSize()));
        expectNoExcerpt(p, stored, row.file);
    }
}

TEST(HostileSoundFiles, AReadFileLoadsEverywhereAsAPlainFileOfItsSamples)
{
    const StoredSound stored;
    ASSERT_TRUE(stored.ok());
    for (const auto& row : hostileFiles())
    {
        if (row.outcome != Outcome::read) continue;
        SCOPED_TRACE(row.what);
        // The plain file takes the hostile one's path in turn, so names and paths are the same.
        juce::MemoryBlock hostile;
        ASSERT_TRUE(row.file.loadFileAsData(hostile));
        const auto plain = floatWav(row.rate, row.samples);
        ASSERT_TRUE(saveBytes(row.file, plain));
        const Taken expected = takeThrough(row.file, stored);
        ASSERT_TRUE(row.file.replaceWithData(hostile.getData(), hostile.getSize()));
        EXPECT_TRUE(expected.loaded[0]); // the whole audio reaches BODY at least
        expectSameTaken(takeThrough(row.file, stored), expected);
    }
}

TEST(HostileSoundFiles, EachCostsAtMost16MegabytesThroughEveryWayIn)
{
    if (!testalloc::countsCAllocator()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    constexpr std::size_t kMostBytes = std::size_t(16) << 20;
    const StoredSound stored;
    ASSERT_TRUE(stored.ok());
    for (const auto& row : hostileFiles())
    {
        SCOPED_TRACE(row.what);
        testproc::ProcessorHarness h;
        auto& p = h.processor();
        holdABell(h);
        const auto element = stored.elementNaming(row.file);
        const auto state = stored.stateNaming(row.file);
        std::size_t bytes = 0;
        {
            testalloc::ScopedAllocationCounter counter;
            for (double seconds : kReadSeconds) readSoundFile(row.file, seconds);
            for (const auto& loader : fileLoaders()) loader.load(p, row.file);
            p.readSoundXml(element);
            p.setStateInformation(state.getData(), int(state.getSize()));
            bytes = counter.bytes();
        }
        EXPECT_LE(bytes, kMostBytes) << bytes << " bytes asked for";
    }
}

TEST(HostileSoundFiles, AFlacWithoutALengthIsReadOnlyAsFarAsTheCap)
{
    // 60 s of full-scale noise (it hardly compresses) whose STREAMINFO gives no total.
    constexpr uint32_t kRate = 48000;
    std::vector<int32_t> noise(size_t(60) * kRate);
    uint32_t seed = 1;
    for (auto& v : noise) v = int32_t(int16_t((seed = seed * 1664525u + 1013904223u) >> 16));
    const auto file = writeFlac("noLength", integerPcm(noise, 16), kRate);
    ASSERT_TRUE(file.existsAsFile());
    claimFlacFrames(file, 0);

    const long long before = bytesRead("self");
    const SoundFile sound = readSoundFile(file, 6.0);
    const long long read = bytesRead("self") - before;
    ASSERT_GE(before, 0);
    ASSERT_TRUE(sound.ok) << sound.error;
    EXPECT_LT(read, file.getSize() / 2);
    EXPECT_EQ(sound.fileLength, -1); // cut at the cap: its length is not known
    expectSameSamples(sound.samples, expectedMono(integerPcm({noise.begin(), noise.begin() + 6 * kRate}, 16)),
                      "samples");
}

TEST(HostileSoundFiles, AFlacIsReadOnlyAsFarAsItsNextFrameCouldBe)
{
    // 2 s of full-scale stereo noise in frames of 4,096: far more than the reader's first look at
    // the metadata takes in, so that it reads the same with the zeros after it as without.
    constexpr uint32_t kRate = 48000;
    std::vector<int32_t> noise(size_t(4) * kRate);
    uint32_t seed = 7;
    for (auto& v : noise) v = int32_t(int16_t((seed = seed * 1664525u + 1013904223u) >> 16));
    const Pcm pcm = integerPcm(noise, 16, 2);
    // The largest frame of 4,096 stereo 16-bit samples (verbatim: a 16-byte header, a byte a
    // subframe, 16 bits a sample and 17 in the side channel, the CRC), and 64 KiB of read-ahead.
    constexpr long long kAllowance = 16 + (8 * 2 + 4096 * (2 * 16 + 1) + 7) / 8 + 2 + (64 << 10);
    const struct
    {
        const char* what;
        bool statesLength;
    } cases[] = {{"a FLAC of known length", true}, {"a FLAC that states no length", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file =
            writeFlac(c.statesLength ? "framesThenZeros" : "noLengthThenZeros", pcm, kRate, 4096);
        ASSERT_TRUE(file.existsAsFile());
        if (!c.statesLength) claimFlacFrames(file, 0);
        long long framesTake = 0, read = 0;
        const SoundFile plain = readCounting(file, framesTake);
        // 256 MiB of zeros after the frames, as an unfinished download leaves a file: the file is
        // only made longer, nothing is written.
        std::filesystem::resize_file(file.getFullPathName().toStdString(),
                                     std::uintmax_t(file.getSize()) + (std::uintmax_t(256) << 20));
        const SoundFile sound = readCounting(file, read);
        ASSERT_TRUE(sound.ok) << sound.error;
        // The two counts' reads of /proc's file may differ by a few digits.
        constexpr long long kCountingSlack = 16;
        EXPECT_LE(read, framesTake + kAllowance + kCountingSlack) << framesTake << " bytes without the zeros";
        expectSameSamples(sound.samples, plain.samples, "samples");
        EXPECT_EQ(sound.fileLength, juce::int64(pcm.frames()));
    }
}
