// Every format the reader takes, written from known samples and read back bit for bit: an n-bit
// integer v reads as float(v) * 2^-(n-1) (an unsigned 8-bit byte u, of a WAV or an AIFC "raw ", as
// (u - 128) / 128), a float as itself rounded to float, values beyond +-1 kept, and the channels
// are averaged as the reader averages them (sum += x / float(channels), channel by channel). Each
// row is a test of its own, so a format read wrongly shows by name.

#include "SameSamples.h"
#include "SeededRandom.h"
#include "SoundFiles.h"
#include "library/samples/SoundFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace aytumbo;
using namespace soundfiles;

namespace
{
enum class Container
{
    wav,
    wavExtensible,
    rf64,
    wavAmbisonic,    // WAVE_FORMAT_EXTENSIBLE with an Ambisonic B-format sub-format
    wavWithMetadata, // bext and cue before the data chunk, LIST (adtl) and smpl after it
    aiff,            // FORM AIFF, or FORM AIFC of the row's type
    flac
};

struct Row
{
    const char* name; // the test's name
    Container container;
    int bits; // significant bits of an integer, or 32 / 64 for a float
    bool real;
    int channels; // mono and stereo, and six where the mean of more than two matters
    uint32_t rate;
    AiffCoding coding = AiffCoding::aiff; // an AIFC's type
};

// clang-format off
const Row kRows[] = {
    {"Wav8Mono", Container::wav, 8, false, 1, 8000},
    {"Wav8Stereo", Container::wav, 8, false, 2, 22050},
    {"Wav12Mono", Container::wav, 12, false, 1, 44100},
    {"Wav12Stereo", Container::wav, 12, false, 2, 48000},
    {"Wav16Mono", Container::wav, 16, false, 1, 44100},
    {"Wav16Stereo", Container::wav, 16, false, 2, 48000},
    {"Wav20Mono", Container::wav, 20, false, 1, 48000},
    {"Wav20Stereo", Container::wav, 20, false, 2, 96000},
    {"Wav24Mono", Container::wav, 24, false, 1, 96000},
    {"Wav24Stereo", Container::wav, 24, false, 2, 44100},
    {"Wav32Mono", Container::wav, 32, false, 1, 48000},
    {"Wav32Stereo", Container::wav, 32, false, 2, 192000},
    {"Wav24SixChannels", Container::wav, 24, false, 6, 48000},
    {"WavFloat32Mono", Container::wav, 32, true, 1, 44100},
    {"WavFloat32Stereo", Container::wav, 32, true, 2, 48000},
    {"WavFloat64Mono", Container::wav, 64, true, 1, 48000},
    {"WavFloat64Stereo", Container::wav, 64, true, 2, 44100},
    {"WavExtensible16Mono", Container::wavExtensible, 16, false, 1, 22050},
    {"WavExtensible20In24Stereo", Container::wavExtensible, 20, false, 2, 48000},
    {"WavExtensible24Stereo", Container::wavExtensible, 24, false, 2, 96000},
    {"WavExtensibleFloat32Stereo", Container::wavExtensible, 32, true, 2, 44100},
    {"WavAmbisonic16Stereo", Container::wavAmbisonic, 16, false, 2, 48000},
    {"WavAmbisonicFloat32Mono", Container::wavAmbisonic, 32, true, 1, 44100},
    {"Rf64_16Stereo", Container::rf64, 16, false, 2, 44100},
    {"Rf64_24Mono", Container::rf64, 24, false, 1, 48000},
    {"WavWithMetadata24Stereo", Container::wavWithMetadata, 24, false, 2, 48000},
    {"Aiff8Mono", Container::aiff, 8, false, 1, 22050},
    {"Aiff12Mono", Container::aiff, 12, false, 1, 44100},
    {"Aiff12Stereo", Container::aiff, 12, false, 2, 48000},
    {"Aiff16Stereo", Container::aiff, 16, false, 2, 44100},
    {"Aiff20Mono", Container::aiff, 20, false, 1, 48000},
    {"Aiff20Stereo", Container::aiff, 20, false, 2, 96000},
    {"Aiff24Mono", Container::aiff, 24, false, 1, 48000},
    {"Aiff24Stereo", Container::aiff, 24, false, 2, 96000},
    {"Aiff32Stereo", Container::aiff, 32, false, 2, 48000},
    {"AifcNone24Stereo", Container::aiff, 24, false, 2, 44100, AiffCoding::aifcNone},
    {"AifcTwos16Stereo", Container::aiff, 16, false, 2, 44100, AiffCoding::twos},
    {"AifcIn24Mono", Container::aiff, 24, false, 1, 48000, AiffCoding::in24},
    {"AifcIn32Stereo", Container::aiff, 32, false, 2, 96000, AiffCoding::in32},
    {"AifcSowt16Stereo", Container::aiff, 16, false, 2, 48000, AiffCoding::sowt},
    {"AifcSowt24Mono", Container::aiff, 24, false, 1, 44100, AiffCoding::sowt},
    {"Aifc42n1_24Stereo", Container::aiff, 24, false, 2, 48000, AiffCoding::ni24},
    {"Aifc23ni_32Mono", Container::aiff, 32, false, 1, 44100, AiffCoding::ni32},
    {"AifcFl32Mono", Container::aiff, 32, true, 1, 48000, AiffCoding::fl32},
    {"AifcFl32Stereo", Container::aiff, 32, true, 2, 44100, AiffCoding::fl32},
    {"AifcFL32Stereo", Container::aiff, 32, true, 2, 48000, AiffCoding::FL32},
    {"AifcFl64Mono", Container::aiff, 64, true, 1, 96000, AiffCoding::fl64},
    {"AifcFl64Stereo", Container::aiff, 64, true, 2, 48000, AiffCoding::fl64},
    {"AifcFL64Mono", Container::aiff, 64, true, 1, 44100, AiffCoding::FL64},
    {"AifcRaw8Mono", Container::aiff, 8, false, 1, 22050, AiffCoding::raw},
    {"AifcRaw8Stereo", Container::aiff, 8, false, 2, 8000, AiffCoding::raw},
    {"Flac12Mono", Container::flac, 12, false, 1, 44100},
    {"Flac12Stereo", Container::flac, 12, false, 2, 48000},
    {"Flac16Mono", Container::flac, 16, false, 1, 48000},
    {"Flac16Stereo", Container::flac, 16, false, 2, 44100},
    {"Flac20Mono", Container::flac, 20, false, 1, 96000},
    {"Flac20Stereo", Container::flac, 20, false, 2, 48000},
    {"Flac24Mono", Container::flac, 24, false, 1, 44100},
    {"Flac24Stereo", Container::flac, 24, false, 2, 96000},
    {"Flac32Mono", Container::flac, 32, false, 1, 48000},
    {"Flac32Stereo", Container::flac, 32, false, 2, 44100},
};
// clang-format on

// Frames in every file: more than one block of the reader and of the FLAC encoder (4096 each).
constexpr size_t kFrames = 4500;

using Random = SeededRandom;

// Integers of `bits` bits: first each channel meets the extremes and the values next to zero
// (the channels at different ones in a frame), then one frame all most negative and one all most
// positive, then values drawn from the whole range.
std::vector<int32_t> knownIntegers(int bits, int channels, Random& random)
{
    const int64_t lo = -(int64_t(1) << (bits - 1));
    const int64_t hi = -lo - 1;
    const int64_t special[] = {lo, hi, 0, -1, 1, lo + 1, hi - 1};
    std::vector<int32_t> x;
    for (size_t f = 0; f < kFrames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            int64_t v = lo + int64_t(uint64_t(random.next()) % uint64_t(hi - lo + 1));
            if (f < 7) v = special[(f + 3 * size_t(c)) % 7];
            if (f == 7 || f == 8) v = f == 7 ? lo : hi;
            x.push_back(int32_t(v));
        }
    return x;
}

// Floats: full scale, values beyond it up to near the largest float, small and subnormal ones,
// values no float holds (a 64-bit file reads them as the nearest float), then one frame all near
// the largest float and one all near the most negative (their sum overflows, their mean does
// not), then values drawn from -4 to 4 at full double precision.
std::vector<double> knownReals(int channels, Random& random)
{
    const double special[] = {-1.0,    1.0,  0.0,    1.5,   -2.75, 1000.25,   -65536.5,  3.0e38,
                              -3.0e38, 1e-3, -1e-30, 1e-40, 0.1,   1.0 / 3.0, 1.0 + 1e-9};
    constexpr size_t kSpecial = sizeof(special) / sizeof(special[0]);
    std::vector<double> x;
    for (size_t f = 0; f < kFrames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            double v = (double(random.next()) * 0x1p32 + double(random.next())) * 0x1p-61 - 4.0;
            if (f < kSpecial) v = special[(f + 5 * size_t(c)) % kSpecial];
            if (f == kSpecial || f == kSpecial + 1) v = f == kSpecial ? 3.0e38 : -3.0e38;
            x.push_back(v);
        }
    return x;
}

Pcm knownSamples(const Row& row)
{
    Pcm pcm;
    pcm.channels = row.channels;
    pcm.bits = row.bits;
    pcm.real = row.real;
    Random random{uint64_t(row.bits * 16 + row.channels)};
    if (row.real)
        pcm.reals = knownReals(row.channels, random);
    else
        pcm.ints = knownIntegers(row.bits, row.channels, random);
    return pcm;
}

// Cue points, their labels and a loop inside the audio, as a recorder or sampler leaves them.
WavExtras metadata(uint32_t rate)
{
    WavExtras extras;
    extras.before.append(bextChunk("known samples", "A=PCM,F=48000,W=24,M=stereo,T=tests\r\n"));
    extras.before.append(cueChunk({0, 1000, 4000}));
    extras.after.append(adtlListChunk({"attack", "body", "tail"}, 1000));
    extras.after.append(smplChunk(rate, 1000, 4000));
    return extras;
}

juce::File writeRow(const Row& row, const Pcm& pcm)
{
    const juce::String stem(row.name);
    switch (row.container)
    {
    case Container::wav:
        return writeBytes(stem + ".wav", wavFile(pcm, row.rate));
    case Container::wavExtensible:
        return writeBytes(stem + ".wav", wavFile(pcm, row.rate, WavHeader::extensible));
    case Container::rf64:
        return writeBytes(stem + ".wav", wavFile(pcm, row.rate, WavHeader::rf64));
    case Container::wavAmbisonic:
        return writeBytes(stem + ".wav", wavFile(pcm, row.rate, WavHeader::ambisonic));
    case Container::wavWithMetadata:
        return writeBytes(stem + ".bwf", wavFile(pcm, row.rate, WavHeader::plain, metadata(row.rate)));
    case Container::aiff:
        return writeBytes(stem + (row.coding == AiffCoding::aiff ? ".aiff" : ".aif"),
                          aiffFile(pcm, row.rate, row.coding));
    case Container::flac:
        return writeFlac(stem, pcm, row.rate);
    }
    return {};
}

// A failing row is named by its name, not its bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class SoundFormatTable : public testing::TestWithParam<Row>
{
};
} // namespace

TEST_P(SoundFormatTable, ReadsBackBitForBit)
{
    const Row& row = GetParam();
    const Pcm pcm = knownSamples(row);
    const juce::File file = writeRow(row, pcm);
    ASSERT_TRUE(file.existsAsFile());

    const SoundFile sound = readSoundFile(file, 20.0);
    ASSERT_TRUE(sound.ok) << sound.error;
    EXPECT_EQ(sound.sampleRate, double(row.rate));
    EXPECT_EQ(sound.fileLength, juce::int64(kFrames));
    expectSameSamples(sound.samples, expectedMono(pcm), "the mean of the channels");
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFormatTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });
