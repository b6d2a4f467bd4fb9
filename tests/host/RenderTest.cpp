// `aytumbo-host render` on the built bundle: the WAV it writes, its errors, where MIDI notes land,
// the transport it reports, and the state and parameter options.

#include "common/DocumentEdits.h"
#include "common/HostRun.h"
#include "common/Signal.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace
{

using hostrun::field;

// Builds the base render command; callers append --rate, --block, --play and other options.
juce::StringArray renderArgs(const juce::File& out, const juce::String& seconds)
{
    return {"render", hostrun::bundle().getFullPathName(), "--out", out.getFullPathName(), "--seconds",
            seconds};
}

TEST(Render, WritesAStereoFloatWavOfTheAskedLength)
{
    struct Case
    {
        const char* rate;
        const char* block;
        const char* seconds;
        double sampleRate;
        juce::int64 frames;
    };
    // frames = seconds × rate. For example, 0.5 × 44100 = 22050, which is 220 blocks of 100 plus a
    // last block of 50; 0.01 × 96000 = 960, which is less than one 4096 block.
    const Case cases[] = {
        {"48000", "512", "1", 48000.0, 48000},
        {"44100", "100", "0.5", 44100.0, 22050}, // last block shorter than the others
        {"96000", "4096", "0.01", 96000.0, 960}, // shorter than one block
        {"48000", "1", "0.001", 48000.0, 48},    // one sample per block
    };

    hostrun::ScratchDir scratch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("rate ") + c.rate + " block " + c.block + " seconds " + c.seconds);
        // Every case writes the same out.wav, so each read sees that case's render only.
        const auto out = scratch.file("out.wav");
        auto args = renderArgs(out, c.seconds);
        args.addArray({"--rate", c.rate, "--block", c.block, "--play"});
        const auto result = hostrun::runHost(args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        // The host's own report of the frame count must agree with the file length read below.
        EXPECT_TRUE(result.output.find("rendered: " + std::to_string(c.frames) + " samples") !=
                    std::string::npos)
            << result.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(out.createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->sampleRate, c.sampleRate);
        EXPECT_EQ(reader->numChannels, 2u);
        // 32 bits with usesFloatingPointData means 32-bit float samples.
        EXPECT_EQ(reader->bitsPerSample, 32u);
        EXPECT_TRUE(reader->usesFloatingPointData);
        ASSERT_EQ(reader->lengthInSamples, c.frames);

        juce::AudioBuffer<float> audio(2, static_cast<int>(c.frames));
        ASSERT_TRUE(reader->read(&audio, 0, static_cast<int>(c.frames), 0, true, true));
        for (int ch = 0; ch < 2; ++ch)
        {
            const std::vector<float> samples(audio.getReadPointer(ch), audio.getReadPointer(ch) + c.frames);
            EXPECT_TRUE(testsig::allFinite(samples)) << "channel " << ch;
        }
        // The host prints one "channel " line for each output channel.
        EXPECT_EQ(hostrun::linesStartingWith(result.output, "channel ").size(), 2);
    }
}

TEST(Render, RefusesBadInputWithoutWritingAFile)
{
    hostrun::ScratchDir scratch;
    const auto out = scratch.file("out.wav");
    const auto garbage = scratch.file("garbage.bin");
    // This text file serves as both an invalid MIDI file and an invalid state block.
    ASSERT_TRUE(garbage.replaceWithText("not a state block"));
    const auto bundle = hostrun::bundle().getFullPathName();
    const auto outPath = out.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };
    // Each message is a substring that must appear in the output. --seconds is refused at 0, nan
    // and 601; --block at 0 and at a fractional value; --param "1652125811=1.5" fails on its
    // value, while "nothing=0.5" fails on its name.
    const Case cases[] = {
        {{"render", bundle, "--seconds", "1"}, "needs --out"},
        {{"render", bundle, "--out", outPath}, "needs --seconds"},
        {{"render", bundle, "--out", outPath, "--seconds", "0"}, "--seconds"},
        {{"render", bundle, "--out", outPath, "--seconds", "nan"}, "--seconds"},
        {{"render", bundle, "--out", outPath, "--seconds", "601"}, "--seconds"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--block", "0"}, "--block"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--block", "12.5"}, "--block"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--rate", "100"}, "--rate"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--bpm"}, "needs a value"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--loud"}, "unknown option"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--param", "1652125811=1.5"}, "--param"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--param", "nothing=0.5"}, "no parameter"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--midi",
          scratch.file("none.mid").getFullPathName()},
         "cannot open MIDI"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--midi", garbage.getFullPathName()},
         "not a standard MIDI file"},
        {{"render", bundle, "--out", outPath, "--seconds", "1", "--state-in", garbage.getFullPathName()},
         "not a host state block"},
        {{"render", scratch.file("Missing.vst3").getFullPathName(), "--out", outPath, "--seconds", "1"},
         "not a VST3 bundle"},
        {{"info"}, "needs a BUNDLE"},
        {{"info", scratch.file("Missing.vst3").getFullPathName()}, "no module"},
        {{"mix", bundle}, "unknown command"},
        {{"texts", bundle, "--all"}, "texts takes only --type ID=TEXT"},
        {{"texts", bundle, "--type", "b_tone"}, "expected ID=TEXT"},
        {{"texts", bundle, "--type", "nothing=1"}, "no parameter"},
        {{"texts", scratch.file("Missing.vst3").getFullPathName()}, "not a VST3 bundle"},
        {{"snapshot", bundle}, "needs --out"},
        {{"snapshot", bundle, "--out", outPath, "--scale", "3"}, "--scale"},
        {{"snapshot", bundle, "--out", outPath, "--scale", "wide"}, "--scale"},
        {{"snapshot", bundle, "--out", outPath, "--seconds", "1"}, "unknown option"},
        {{"snapshot", bundle, "--out", outPath, "--play", "--then"}, "needs a value"},
        {{"snapshot", bundle, "--out", outPath, "--state-in", garbage.getFullPathName()},
         "not a host state block"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.joinIntoString(" ").toStdString());
        const auto result = hostrun::runHost(c.args);
        // Every case must fail with a nonzero exit code.
        EXPECT_NE(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        // out.wav is never created by any case, so its absence after each run shows that no
        // refusal wrote a file.
        EXPECT_FALSE(out.exists());
    }
}

// Writes a two-track MIDI file: a tempo map (120 BPM, then 60 BPM from beat 2) and notes.
void writeMidiFile(const juce::File& file)
{
    // At 480 ticks per quarter, 120 BPM makes 480 ticks 0.5 s until tick 960 (1 s), and after that
    // each 480 ticks is 1 s.
    constexpr int ppq = 480;
    juce::MidiMessageSequence tempo;
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);    // 120 BPM
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 960); // 60 BPM from beat 2 (1 s)

    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 36, (juce::uint8)100), 0);
    notes.addEvent(juce::MidiMessage::noteOff(1, 36), 240);                   // 0.25 s
    notes.addEvent(juce::MidiMessage::noteOn(2, 38, (juce::uint8)90), 480);   // 0.5 s
    notes.addEvent(juce::MidiMessage::noteOff(2, 38), 960);                   // 1 s
    notes.addEvent(juce::MidiMessage::noteOn(10, 42, (juce::uint8)64), 1440); // 1 s + one beat at 60 BPM
    notes.addEvent(juce::MidiMessage::noteOff(10, 42), 1920);                 // 3 s: past the render
    notes.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 100);       // not a note: dropped

    // The same note struck again where it ends, written in another track before the note-off's.
    juce::MidiMessageSequence restrike;
    // Tick 960 is 1 s, the same moment as the note-off of the 38 note in the notes track.
    restrike.addEvent(juce::MidiMessage::noteOn(2, 38, (juce::uint8)80), 960);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(ppq);
    midi.addTrack(tempo);
    midi.addTrack(restrike);
    midi.addTrack(notes);
    // The file is deleted first because FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk());
    ASSERT_TRUE(midi.writeTo(stream, 1));
}

TEST(Render, PlacesMidiNotesAtTheirSampleThroughTheTempoMap)
{
    hostrun::ScratchDir scratch;
    const auto midiFile = scratch.file("notes.mid");
    writeMidiFile(midiFile);

    auto args = renderArgs(scratch.file("out.wav"), "2.5");
    // --trace makes the host print an "event" line for each MIDI event it delivers, with its
    // block, offset and sample.
    args.addArray({"--rate", "48000", "--block", "512", "--midi", midiFile.getFullPathName(), "--trace"});
    const auto result = hostrun::runHost(args);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // sample = seconds * 48000; block = sample / 512; offset = sample % 512
    const juce::StringArray expected{
        "event block=0 offset=0 sample=0 note-on channel=1 note=36 velocity=100",
        "event block=23 offset=224 sample=12000 note-off channel=1 note=36 velocity=0",
        "event block=46 offset=448 sample=24000 note-on channel=2 note=38 velocity=90",
        "event block=93 offset=384 sample=48000 note-off channel=2 note=38 velocity=0",
        "event block=93 offset=384 sample=48000 note-on channel=2 note=38 velocity=80",
        "event block=187 offset=256 sample=96000 note-on channel=10 note=42 velocity=64",
    };
    // The whole list must match in order. The controller event and the note-off at 3 s, past the
    // 2.5 s render, produce no line.
    EXPECT_EQ(hostrun::linesStartingWith(result.output, "event "), expected) << result.output;
}

TEST(Render, ReportsTheTransportEachBlock)
{
    hostrun::ScratchDir scratch;
    struct Case
    {
        bool play;
        const char* block;
        const char* expectedLine;
    };
    // 90 BPM at 44100 Hz in blocks of 300: block k starts at 300 k samples,
    // ppq = 300 k * 90 / 60 / 44100; a 4/4 bar is 4 quarter notes (117600 samples).
    const Case cases[] = {
        {true, "0",
         "start=0 samples=300 playing=yes timeInSamples=0 ppq=0.000000 barStartPpq=0.000000 bpm=90.000"},
        {true, "100",
         "start=30000 samples=300 playing=yes timeInSamples=30000 ppq=1.020408 barStartPpq=0.000000 "
         "bpm=90.000"},
        {true, "392",
         "start=117600 samples=300 playing=yes timeInSamples=117600 ppq=4.000000 barStartPpq=4.000000 "
         "bpm=90.000"},
        {false, "392",
         "start=117600 samples=300 playing=no timeInSamples=0 ppq=0.000000 barStartPpq=0.000000 bpm=90.000"},
    };

    // Each run checks only the cases whose play flag matches it.
    for (const bool play : {true, false})
    {
        // 3 s = 132300 samples: exactly 441 blocks of 300, none empty.
        auto args = renderArgs(scratch.file("out.wav"), "3");
        args.addArray({"--rate", "44100", "--block", "300", "--bpm", "90", "--trace"});
        if (play) args.add("--play");
        const auto result = hostrun::runHost(args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const auto blocks = hostrun::linesStartingWith(result.output, "block ");
        // 132300 / 300 = 441 blocks, so every block has a full 300 samples.
        EXPECT_EQ(blocks.size(), 441);

        for (const auto& c : cases)
        {
            if (c.play != play) continue;
            // The trailing space makes the prefix match that block number only, so exactly one
            // line is expected.
            const auto prefix = juce::String("block ") + c.block + " ";
            const auto lines = hostrun::linesStartingWith(result.output, prefix);
            ASSERT_EQ(lines.size(), 1) << prefix;
            EXPECT_EQ(lines[0], prefix + c.expectedLine);
        }
    }
}

TEST(Render, ParameterAndStateOptionsReachThePlugin)
{
    hostrun::ScratchDir scratch;
    const auto render = [&](const juce::StringArray& extra)
    {
        // A 0.05 s render is enough for the parameters and state to be applied and saved.
        auto args = renderArgs(scratch.file("out.wav"), "0.05");
        args.addArray(extra);
        const auto result = hostrun::runHost(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    };
    const auto stateOf = [&](const char* name)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE(scratch.file(name).loadFileAsData(block)) << name;
        return block;
    };
    const auto path = [&](const char* name) { return scratch.file(name).getFullPathName(); };

    // The wrapper's bypass parameter is part of the state the host stores.
    render({"--state-out", path("plain.state")});
    // This and the next two runs read bypassed.state, so it must be written first.
    render({"--param", "1652125811=1", "--state-out", path("bypassed.state")});
    render({"--state-in", path("bypassed.state"), "--state-out", path("reloaded.state")});
    render({"--state-in", path("bypassed.state"), "--param", "1652125811=0", "--state-out",
            path("undone.state")});

    // Setting the id to 1 changes the stored bytes; loading and saving again reproduces them byte
    // for byte; setting it back to 0 restores the plain bytes exactly.
    EXPECT_NE(stateOf("plain.state"), stateOf("bypassed.state"));
    EXPECT_EQ(stateOf("reloaded.state"), stateOf("bypassed.state"));
    EXPECT_EQ(stateOf("undone.state"), stateOf("plain.state"));
}

// --state-in reads its file as the instrument reads a state. A state full of character references,
// in the instrument's document and around it, plays and comes back as the same state without
// them; a file the instrument's reader refuses is refused, though JUCE's own parser would read it.
TEST(Render, StateInReadsItsFileAsTheInstrumentReadsAState)
{
    using namespace documentedits;
    hostrun::ScratchDir scratch;
    const auto path = [&](const char* name) { return scratch.file(name).getFullPathName(); };
    const auto run = [&](const char* state, const char* wav, const char* stateOut)
    {
        auto args = renderArgs(scratch.file(wav), "1");
        args.addArray({"--play", "--state-in", path(state), "--state-out", path(stateOut)});
        return hostrun::runHost(args);
    };
    const auto write = [&](const char* name, const juce::MemoryBlock& block)
    { ASSERT_TRUE(scratch.file(name).replaceWithData(block.getData(), block.getSize())); };

    auto made = renderArgs(scratch.file("made.wav"), "0.05");
    // Two non-default values make the saved state differ from the defaults, so a state that was
    // not loaded would show.
    made.addArray({"--param", "b_decay=0.3", "--param", "m_tune=0.7", "--state-out", path("made.state")});
    const auto madeRun = hostrun::runHost(made);
    ASSERT_EQ(madeRun.exitCode, 0) << madeRun.output;
    const juce::MemoryBlock component = hostrun::componentState(scratch.file("made.state"));
    // At least 9 bytes are needed for the 8-byte header and the byte after the text read below.
    ASSERT_GT(component.getSize(), 9u);

    const auto hostState = [](const std::string& prolog, const std::string& root, const std::string& content)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog + "<VST3PluginState" + root +
               ">\n  <IComponent>" + content + "</IComponent>\n</VST3PluginState>";
    };
    const std::string base64 = component.toBase64Encoding().toStdString();
    // The component's state is the instrument's block followed by the VST3 wrapper's own data.
    const auto* bytes = static_cast<const char*>(component.getData());
    // The instrument's text length is the little-endian value at bytes 4 to 7, and the text starts
    // at byte 8. One byte after the text is skipped, and the wrapper's data follows it.
    const size_t count = juce::ByteOrder::littleEndianInt(bytes + 4);
    // This check keeps the slices below inside the block.
    ASSERT_LE(count + 9, component.getSize());
    // Rebuilds the instrument's block around its document with a root attribute made of 300000
    // &amp; references.
    juce::MemoryBlock withReferences = stateBlockOf(
        withRootAttribute(std::string(bytes + 8, count), "junk=\"" + repeated("&amp;", 300000) + "\""));
    // The wrapper's trailing data is appended unchanged, so only the instrument's part differs.
    withReferences.append(bytes + count + 9, component.getSize() - count - 9);
    // The outer host document also carries named and numeric character references in its root
    // attribute.
    write("references.state", stateBlockOf(hostState("", " from=\"R&amp;B &lt;live&gt; &#233;&#x20AC;\"",
                                                     withReferences.toBase64Encoding().toStdString())));

    const auto plain = run("made.state", "plain.wav", "plain-out.state");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const auto references = run("references.state", "references.wav", "references-out.state");
    ASSERT_EQ(references.exitCode, 0) << references.output;
    const auto plainSound = hostrun::readWavLeft(scratch.file("plain.wav"));
    // One second at the default 48000 Hz gives 48000 samples.
    ASSERT_EQ(plainSound.size(), 48000u);
    EXPECT_GT(testsig::rms(plainSound, 0, plainSound.size()), 0.01);
    // Identical sound and identical saved state show that the references were read as plain text
    // and then dropped.
    EXPECT_TRUE(hostrun::readWavLeft(scratch.file("references.wav")) == plainSound);
    const juce::MemoryBlock back = hostrun::componentState(scratch.file("references-out.state"));
    EXPECT_GT(back.getSize(), 9u);
    EXPECT_TRUE(back == hostrun::componentState(scratch.file("plain-out.state")));

    // Refused: the component's text from an entity of a DOCTYPE, and a count beyond the file's end.
    const juce::MemoryBlock fromEntity =
        stateBlockOf(hostState("<!DOCTYPE VST3PluginState [<!ENTITY c \"" + base64 + "\">]>\n", "", "&c;"));
    juce::MemoryBlock countBeyond = stateBlockOf(hostState("", "", base64));
    // The count is set 100 bytes past the end of the block; swapIfBigEndian stores it
    // little-endian on any machine.
    const auto beyond = juce::ByteOrder::swapIfBigEndian(juce::uint32(countBeyond.getSize() - 8 + 100));
    countBeyond.copyFrom(&beyond, 4, 4);
    const juce::MemoryBlock* const refusedBlocks[] = {&fromEntity, &countBeyond};
    for (const juce::MemoryBlock* block : refusedBlocks)
    {
        const auto juceReads =
            juce::AudioProcessor::getXmlFromBinary(block->getData(), static_cast<int>(block->getSize()));
        ASSERT_NE(juceReads, nullptr);
        ASSERT_NE(juceReads->getChildByName("IComponent"), nullptr);
        // JUCE's parser reads both blocks and gives back the original base64, so the refusal below
        // comes from the instrument's own reader.
        EXPECT_EQ(juceReads->getChildByName("IComponent")->getAllSubText().toStdString(), base64);

        write("refused.state", *block);
        const auto refused = run("refused.state", "refused.wav", "refused-out.state");
        EXPECT_NE(refused.exitCode, 0) << refused.output;
        EXPECT_NE(refused.output.find("not a host state block"), std::string::npos) << refused.output;
        // A refused state leaves no WAV behind.
        EXPECT_FALSE(scratch.file("refused.wav").exists());
    }
}

} // namespace
