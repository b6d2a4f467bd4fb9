/*
 * Tools for tests that run a host program against the instrument. They spawn the program and
 * capture its combined output and exit status, then pick values out of "key: value" lines and
 * key=value tokens. They also give each test a unique scratch folder. They read a rendered WAV's
 * first channel, move the instrument's state in and out of a host state file (base64 text inside
 * an IComponent element), and write MIDI files for the host to play.
 */
#include "common/HostRun.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace hostrun
{

// The bundle's module for this machine: Foo.vst3 on x86_64 gives
// Foo.vst3/Contents/x86_64-linux/Foo.so.
juce::File moduleFileOf(const juce::File& bundle)
{
    utsname machine{};
    uname(&machine);
    return bundle.getChildFile("Contents")
        .getChildFile(juce::String(machine.machine) + "-linux")
        .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
}

// Spawned by hand rather than with juce::ChildProcess, which reports a child killed by a signal
// (a crash, a sanitizer abort) as exit code 0.
Result runProgram(const juce::StringArray& command)
{
    Result result;
    int fds[2];
    // Without a pipe nothing can be captured, so the Result is returned as it was made.
    if (pipe(fds) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdout and stderr share the pipe so the output keeps their interleaving. The child then
    // closes both original pipe ends, keeping only the duplicated ones.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    // argv points into storage, which must stay alive until posix_spawnp has copied the arguments.
    std::vector<std::string> storage;
    for (const auto& arg : command) storage.push_back(arg.toStdString());
    std::vector<char*> argv;
    for (auto& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp looks the program up on PATH, and passing environ gives the child this
    // process's environment.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never see end of file while the parent
    // itself still holds a writer.
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        result.output = "could not start " + storage[0];
        return result;
    }

    char buffer[4096];
    // The output is drained before waiting, because a child that fills the pipe would block
    // forever on its write while the parent waited for it to exit. Interrupted reads retry, and
    // other errors stop.
    for (;;)
    {
        const auto n = read(fds[0], buffer, sizeof(buffer));
        if (n > 0)
            result.output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A child killed by a signal reports 128 + signal in the shell's manner: SIGSEGV (11) gives
    // 139 and SIGABRT (6) gives 134.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    return result;
}

std::map<std::string, std::string> keyValues(const std::string& output)
{
    std::map<std::string, std::string> values;
    for (const auto& line : juce::StringArray::fromLines(juce::String(output)))
    {
        const int colon = line.indexOf(": ");
        // colon > 0 skips lines with no key, and emplace keeps the first value when a key repeats:
        // "peak: 0.5" gives peak → "0.5".
        if (colon > 0)
            values.emplace(line.substring(0, colon).toStdString(), line.substring(colon + 2).toStdString());
    }
    return values;
}

juce::StringArray linesStartingWith(const std::string& output, const juce::String& prefix)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines(juce::String(output)))
        if (line.startsWith(prefix)) lines.add(line);
    return lines;
}

juce::String field(const juce::String& line, const juce::String& name)
{
    // Matching on name + "=" means that for the line "note v=100 vel=3", asking for "v" gives
    // "100" and never matches vel.
    for (const auto& token : juce::StringArray::fromTokens(line, " ", "\""))
        if (token.startsWith(name + "=")) return token.fromFirstOccurrenceOf("=", false, false);
    return {};
}

// A name of its own for every folder: test programs run side by side, and a name found free by
// one could be taken by another before it is made (and then deleted under it by the other's end).
ScratchDir::ScratchDir()
    : dir(juce::File::getSpecialLocation(juce::File::tempDirectory)
              .getChildFile("aytumbo-host-test-" + juce::Uuid().toString()))
{
    dir.createDirectory();
}

ScratchDir::~ScratchDir()
{
    dir.deleteRecursively();
}

std::vector<float> readWavLeft(const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::InputStream> stream = wav.createInputStream(); // null when the file is missing
    if (stream == nullptr) return {};
    // Ownership of the stream passes to the reader, which also deletes it when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(stream.release(), true));
    if (reader == nullptr) return {};
    juce::AudioBuffer<float> buffer(int(reader->numChannels), int(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // Only channel 0 is returned. A missing or unreadable file gives an empty vector.
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples()};
}

bool writeHostState(const juce::File& file, const juce::MemoryBlock& instrumentState)
{
    juce::XmlElement host("VST3PluginState");
    // The instrument's state goes in as base64 text under IComponent, the layout that
    // componentState reads back.
    host.createNewChildElement("IComponent")->addTextElement(instrumentState.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary(host, hostBlock);
    return file.replaceWithData(hostBlock.getData(), hostBlock.getSize());
}

juce::MemoryBlock componentState(const juce::File& hostState)
{
    juce::MemoryBlock block, ours;
    if (!hostState.loadFileAsData(block)) return {};
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    const auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    // Any failed step (an unreadable file, no XML, no IComponent element, bad base64) gives an
    // empty block.
    if (component == nullptr || !ours.fromBase64Encoding(component->getAllSubText())) return {};
    return ours;
}

bool writeMidiFile(const juce::File& file, const juce::MidiMessageSequence& track)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(track);
    // FileOutputStream writes after any existing content, so an old file is deleted first to keep
    // it from prefixing the new one.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    // Written as a format 1 MIDI file at 480 ticks per quarter note.
    return stream.openedOk() && midi.writeTo(stream, 1);
}

} // namespace hostrun
