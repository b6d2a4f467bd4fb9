// The sound of fixed scenes, rendered through the built bundle by aytumbo-host, against the
// checksums committed in render_checksums.txt: any change to what the instrument plays shows up
// here and has to be taken on deliberately, by regenerating the table:
//
//     AYTUMBO_UPDATE_CHECKSUMS=1 build/tests/test_host --gtest_filter='RenderChecksums.*'
//
// A checksum is the 64-bit FNV-1a hash of the rendered float samples' bit patterns (frame by
// frame, left then right). Bit patterns depend on the compiler's choices where the language
// leaves them open (constant folding of library functions, instruction selection), so the table
// keeps one column of sums per compiler family; optimisation levels and sanitizers of one family
// render the same bits. A family with no sums in the table (a first build with a new compiler)
// still renders every scene and checks it plays, and the test reports the sums as missing
// instead of passing them silently.

#include "common/HostRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{

#if defined(__clang__)
constexpr const char* kCompiler = "clang";
#elif defined(__GNUC__)
constexpr const char* kCompiler = "gcc";
#else
constexpr const char* kCompiler = "other";
#endif

juce::File checksumTable()
{
    return juce::File(AYTUMBO_TESTS_DIR).getChildFile("host/render_checksums.txt");
}

// Two bars at 120 BPM with every lane on every sixteenth, extra thirty-second hits on some steps,
// the corner selector (channel 1..5) cycling and the pitch and velocity moving within each lane's
// notes, so blended and corner hits, retriggers and every lane's range are all played.
void writeBusyMidi(const juce::File& file)
{
    constexpr int ppq = 480, sixteenth = ppq / 4, thirtySecond = ppq / 8;
    constexpr int laneNote[5] = {36, 50, 62, 74, 86}; // BODY, SNARE, MACHINE, METAL, HIHAT
    constexpr bool doubled[16] = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    for (int step = 0; step < 32; ++step)
        for (int lane = 0; lane < 5; ++lane)
        {
            const int channel = 1 + (step + lane) % 5;
            const int note = laneNote[lane] + (step * 7 + lane) % 5;
            const auto velocity = juce::uint8(60 + (step * 13 + lane * 29) % 68);
            const int hits = doubled[step % 16] ? 2 : 1;
            for (int h = 0; h < hits; ++h)
            {
                const int at = step * sixteenth + h * thirtySecond;
                notes.addEvent(juce::MidiMessage::noteOn(channel, note, velocity), at);
                notes.addEvent(juce::MidiMessage::noteOff(channel, note), at + thirtySecond - 10);
            }
        }
    notes.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(ppq);
    midi.addTrack(notes);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk());
    ASSERT_TRUE(midi.writeTo(stream, 1));
}

// Every send at 0.5, GRIND 0.5, the MACHINE space and the SNARE room on.
juce::StringArray busyParams()
{
    juce::StringArray args;
    for (const char* lane : {"b_", "s_", "m_", "x_", "h_"})
        for (const char* send : {"send_chorus", "send_tape", "send_delay", "send_reverb"})
            args.addArray({"--param", juce::String(lane) + send + "=0.5"});
    args.addArray({"--param", "grind=0.5", "--param", "space=0.5", "--param", "s_room=0.5"});
    return args;
}

struct Scene
{
    const char* name;
    const char* rate;
    const char* block;
    const char* seconds;
    bool busy;        // busy settings and the busy MIDI file (else every parameter at its default)
    const char* solo; // a lane's solo parameter, or null
};

// All with the transport running from beat 0, so the default pattern plays in every scene.
const Scene kScenes[] = {
    {"default-48k-128", "48000", "128", "3", false, nullptr},
    {"busy-48k-128", "48000", "128", "3", true, nullptr},
    {"body-alone-48k-128", "48000", "128", "2", true, "b_solo"},
    {"snare-alone-48k-128", "48000", "128", "2", true, "s_solo"},
    {"machine-alone-48k-128", "48000", "128", "2", true, "m_solo"},
    {"metal-alone-48k-128", "48000", "128", "2", true, "x_solo"},
    {"hihat-alone-48k-128", "48000", "128", "2", true, "h_solo"},
    {"busy-44k-128", "44100", "128", "2", true, nullptr},
    {"busy-96k-128", "96000", "128", "2", true, nullptr},
    {"busy-48k-61", "48000", "61", "2", true, nullptr},
    {"busy-48k-1000", "48000", "1000", "2", true, nullptr},
};

struct Rendered
{
    bool ok = false;
    std::string checksum; // 16 hex digits
    float peak = 0.0f;
};

Rendered renderScene(const Scene& s, const hostrun::ScratchDir& scratch, const juce::File& midi)
{
    const auto out = scratch.file(juce::String(s.name) + ".wav");
    juce::StringArray args{"render", hostrun::bundle().getFullPathName(), "--out", out.getFullPathName(),
                           "--seconds", s.seconds, "--rate", s.rate, "--block", s.block, "--play"};
    if (s.busy)
    {
        args.addArray(busyParams());
        args.addArray({"--midi", midi.getFullPathName()});
    }
    if (s.solo != nullptr) args.addArray({"--param", juce::String(s.solo) + "=1"});
    const auto result = hostrun::runHost(args);
    EXPECT_EQ(result.exitCode, 0) << result.output;

    Rendered r;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(out.createInputStream().release(), true));
    if (result.exitCode != 0 || reader == nullptr || reader->numChannels != 2 || !reader->usesFloatingPointData)
        return r;
    const int frames = int(reader->lengthInSamples);
    juce::AudioBuffer<float> audio(2, frames);
    if (!reader->read(&audio, 0, frames, 0, true, true)) return r;

    uint64_t hash = 14695981039346656037ull; // FNV-1a, 64 bits
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float v = audio.getSample(ch, i);
            r.peak = std::max(r.peak, std::fabs(v));
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                hash ^= (bits >> (8 * b)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    r.checksum = juce::String::toHexString(juce::int64(hash)).paddedLeft('0', 16).toStdString();
    r.ok = true;
    return r;
}

// The table: "compiler scene checksum" lines; '#' starts a comment.
using Table = std::map<std::string, std::map<std::string, std::string>>; // compiler -> scene -> sum

Table readTable(const juce::File& file)
{
    Table t;
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    for (const auto& line : lines)
    {
        const auto trimmed = line.upToFirstOccurrenceOf("#", false, false).trim();
        auto words = juce::StringArray::fromTokens(trimmed, " \t", "");
        words.removeEmptyStrings();
        if (words.size() == 3) t[words[0].toStdString()][words[1].toStdString()] = words[2].toStdString();
    }
    return t;
}

bool writeTable(const juce::File& file, const Table& t)
{
    juce::String text = "# Checksums of the scenes of tests/host/RenderChecksumTest.cpp: compiler family, scene,\n"
                        "# 64-bit FNV-1a of the float samples' bits. Regenerate with AYTUMBO_UPDATE_CHECKSUMS=1\n"
                        "# (see the README) after a deliberate change to the sound.\n";
    for (const auto& [compiler, sums] : t)
        for (const auto& [scene, sum] : sums) text << compiler << " " << scene << " " << sum << "\n";
    // Written beside the table and renamed over it: never half-written.
    const auto temp = file.getSiblingFile(file.getFileName() + ".new");
    return temp.replaceWithText(text) && temp.moveFileTo(file);
}

bool updating()
{
    const char* v = std::getenv("AYTUMBO_UPDATE_CHECKSUMS");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

TEST(RenderChecksums, ScenesRenderTheCommittedSound)
{
    hostrun::ScratchDir scratch;
    const auto midi = scratch.file("busy.mid");
    writeBusyMidi(midi);

    Table table = readTable(checksumTable());
    auto& expected = table[kCompiler];
    std::map<std::string, std::string> rendered;
    for (const auto& s : kScenes)
    {
        SCOPED_TRACE(s.name);
        const Rendered r = renderScene(s, scratch, midi);
        ASSERT_TRUE(r.ok);
        EXPECT_GT(r.peak, 0.01f) << "the scene plays";
        rendered[s.name] = r.checksum;
    }

    if (updating())
    {
        expected = rendered;
        ASSERT_TRUE(writeTable(checksumTable(), table)) << checksumTable().getFullPathName();
        std::cout << "rewrote the " << kCompiler << " checksums in " << checksumTable().getFullPathName() << "\n";
        return;
    }
    if (expected.empty())
        GTEST_SKIP() << "no " << kCompiler << " checksums in " << checksumTable().getFullPathName()
                     << ": every scene rendered and played; run with AYTUMBO_UPDATE_CHECKSUMS=1 to record them";
    for (const auto& s : kScenes)
        EXPECT_EQ(rendered[s.name], expected[s.name])
            << s.name << ": the sound changed; if that is intended, regenerate the table (see the README)";
}

} // namespace
