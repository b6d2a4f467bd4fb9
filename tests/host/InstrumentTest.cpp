// The instrument as a host sees it through the built bundle: its parameters, MIDI notes that play
// on their sample, and the default pattern from a playing transport.

#include "common/HostRun.h"
#include "common/Signal.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using hostrun::field;

// The numeric id a VST3 host sees for a parameter: JUCE's hash of the string identifier.
juce::String vstId(const char* id)
{
    // Masking to 31 bits keeps the number non-negative, matching the id= field that the info
    // command prints.
    return juce::String(juce::String(id).hashCode() & 0x7fffffff);
}

std::vector<float> readLeft(const juce::File& wav)
{
    juce::WavAudioFormat format;
    // The reader takes the released stream; with true it also deletes the stream if the file is
    // not a WAV.
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(wav.createInputStream().release(), true));
    // EXPECT rather than ASSERT because ASSERT only works in void functions; the empty vector
    // returned makes the callers' size checks fail.
    EXPECT_NE(reader, nullptr);
    if (reader == nullptr) return {};
    juce::AudioBuffer<float> buffer(int(reader->numChannels), int(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // Only channel 0 is copied out; the right channel is ignored.
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples()};
}

juce::String paramLine(const juce::StringArray& params, int index)
{
    // The colon stops "param[1]:" from matching "param[15]:".
    const auto prefix = "param[" + juce::String(index) + "]:";
    for (const auto& line : params)
        if (line.startsWith(prefix)) return line;
    return {};
}
} // namespace

TEST(Instrument, PublishesItsParametersToTheHost)
{
    const auto result = hostrun::runHost({"info", hostrun::bundle().getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto params = hostrun::linesStartingWith(result.output, "param[");
    // The count includes one extra parameter beyond the instrument's 201.
    ASSERT_EQ(params.size(), 202); // 201 of our own and the wrapper's bypass

    struct Case
    {
        int index;
        const char* id;
        const char* name;
        const char* text;
        const char* steps;
        const char* discrete;
    };
    // Names and texts are listed with the quotes the host prints around them; steps reads
    // "continuous" for non-discrete parameters.
    const Case cases[] = {
        {0, "source", "\"Source\"", "\"Plindor wave\"", "2", "yes"},
        {1, "wave", "\"Wave\"", "\"METAL 48\"", "95", "yes"},
        {15, "seed", "\"Scrap\"", "\"7\"", "64", "yes"},
        {66, "s_gate", "\"Snare Gate\"", "\"Off\"", "continuous", "no"},
        {116, "b_env_r", "\"Body Env Release\"", "\"Hold\"", "continuous", "no"},
        {133, "bpm", "\"Tempo\"", "\"120.0\"", "2001", "yes"},
        {200, "reverb_return", "\"Reverb Return\"", "\"0.8000002\"", "continuous", "no"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto line = paramLine(params, c.index);
        EXPECT_EQ(field(line, "id"), vstId(c.id)) << line;
        // contains matches the whole quoted value after "name=", so spaces inside the name cannot
        // split it.
        EXPECT_TRUE(line.contains("name=" + juce::String(c.name))) << line;
        EXPECT_TRUE(line.contains("text=" + juce::String(c.text))) << line;
        EXPECT_EQ(field(line, "steps"), c.steps) << line;
        EXPECT_EQ(field(line, "discrete"), c.discrete) << line;
    }
    // Only the tempo parameter is checked for its label.
    EXPECT_TRUE(paramLine(params, 133).contains("label=\"BPM\""));
}

TEST(Instrument, MidiHatsPlayOnTheirSamples)
{
    hostrun::ScratchDir scratch;
    juce::MidiMessageSequence notes;
    for (int i = 0; i < 4; ++i)
    {
        // At 480 ticks per quarter and 120 BPM, 240 ticks is 0.25 s, so the notes start at 0.25,
        // 0.5, 0.75 and 1.0 s, each lasting 60 ticks (31.25 ms).
        notes.addEvent(juce::MidiMessage::noteOn(1, 90, juce::uint8(110)), 240.0 * (i + 1)); // every 0.25 s
        notes.addEvent(juce::MidiMessage::noteOff(1, 90), 240.0 * (i + 1) + 60);
    }
    juce::MidiMessageSequence tempo;
    // The tempo sits in its own track, and the file is written as type 1 so both tracks are kept.
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0); // 120 BPM: 480 ticks = 0.5 s
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(tempo);
    midi.addTrack(notes);
    {
        juce::FileOutputStream stream(scratch.file("hats.mid"));
        ASSERT_TRUE(midi.writeTo(stream, 1));
    }

    const auto out = scratch.file("hats.wav");
    const auto result = hostrun::runHost({"render", hostrun::bundle().getFullPathName(), "--out",
                                          out.getFullPathName(), "--seconds", "1.5", "--block", "333",
                                          "--midi", scratch.file("hats.mid").getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto left = readLeft(out);
    // 1.5 s at 48000 Hz is 72000 samples, and each hat falls 12000 samples after the one before.
    ASSERT_EQ(left.size(), 72000u);
    // Silence until the first hat at 0.25 s (sample 12000), then every 12000 samples a new one.
    EXPECT_EQ(testsig::onset(left), 12000);
    for (size_t hat = 1; hat <= 4; ++hat)
    {
        const size_t at = hat * 12000;
        // The 600 samples after a hat are 12.5 ms.
        EXPECT_GT(testsig::peak(left, at, at + 600), 0.05) << hat;
        // The one before has died away: each hat stands out on its own sample.
        EXPECT_LT(testsig::rms(left, at - 300, at), 0.1 * testsig::rms(left, at, at + 300)) << hat;
    }
}

TEST(Instrument, TheDefaultPatternPlaysFromAPlayingTransport)
{
    hostrun::ScratchDir scratch;
    const auto out = scratch.file("kit.wav");
    // --play and --bpm 120 start the transport, so the default pattern runs without any MIDI.
    const auto result = hostrun::runHost({"render", hostrun::bundle().getFullPathName(), "--out",
                                          out.getFullPathName(), "--seconds", "2", "--play", "--bpm", "120"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto left = readLeft(out);
    EXPECT_TRUE(testsig::allFinite(left));
    EXPECT_LE(testsig::peak(left), 1.0);
    // Fewer than 8 silent samples before sound starts means the first hit lands at the very start
    // of the render.
    EXPECT_LT(testsig::onset(left), 8); // the kick on beat one
    EXPECT_GT(testsig::rms(left, 0, left.size()), 0.05);

    // Without the transport running, nothing plays.
    const auto stopped = hostrun::runHost(
        {"render", hostrun::bundle().getFullPathName(), "--out", out.getFullPathName(), "--seconds", "1"});
    ASSERT_EQ(stopped.exitCode, 0) << stopped.output;
    // An exact 0.0 means every sample of the stopped render is silent.
    EXPECT_EQ(testsig::peak(readLeft(out)), 0.0);
}
