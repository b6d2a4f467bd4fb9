/*
 * Turns the host's argument list into a Command: args[0] picks the command, args[1] is the bundle,
 * and the rest are options that one function per command parses into that command's options
 * struct. Each of these parsers walks from index 2, and options that take a value consume the next
 * argument through takeValue, which moves the shared loop index past it. Numbers go through
 * parseNumber, which accepts only a complete, finite number after trimming, and each option then
 * checks its own range. Any failure stops parsing at once with a one-line message in `error`; a
 * repeated option overwrites the earlier value, except --param and --type, which accumulate.
 */
#include "CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace aytumbo::host
{
namespace
{

// Strict number parsing: the whole argument must be a finite number.
bool parseNumber(const juce::String& text, double& value)
{
    // Trimmed first because strtod skips leading blanks but would leave trailing ones at *end and
    // fail the check below.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty()) return false;
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    value = std::strtod(start, &end);
    // All three checks are needed: end != start rejects text with no number, *end == '\0' rejects
    // a tail such as "48000Hz", and isfinite rejects "inf" and "nan", which strtod accepts.
    // `value` is written even when false is returned.
    return end != start && *end == '\0' && std::isfinite(value);
}

bool parseInteger(const juce::String& text, int& value)
{
    double d = 0.0;
    // Whole values only, in any form strtod takes: "512", "512.0" and "5.12e2" give 512, while
    // "2.5" is refused. The 1e9 bound keeps the cast below within int's range.
    if (!parseNumber(text, d) || d != std::floor(d) || std::abs(d) > 1.0e9) return false;
    value = static_cast<int>(d);
    return true;
}

// The value of option `arg` (args[i]), taken from args[i + 1]: false, with `error` set, when `arg` is
// not one of the options that take a value or nothing follows it.
bool takeValue(const juce::StringArray& args, int& i, bool takesValue, juce::String& value,
               juce::String& error)
{
    const auto& arg = args[i];
    // Anything reaching here that is not a known value option, such as a stray word or a flag only
    // another command takes, is reported as unknown.
    if (!takesValue)
    {
        error = "unknown option: " + arg;
        return false;
    }
    // Checked before reading, so a value option given as the last argument yields an error instead
    // of an index past the end.
    if (i + 1 >= args.size())
    {
        error = arg + " needs a value";
        return false;
    }
    // Pre-increment moves the caller's index onto the value, and the loop's own ++i then steps
    // over it: "--block 256" consumes two arguments.
    value = args[++i];
    return true;
}

bool parseRender(const juce::StringArray& args, RenderOptions& options, juce::String& error)
{
    // Required options are only checked after the loop, so they may appear in any order.
    bool haveOut = false, haveSeconds = false;

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Value-less flags are handled before takeValue, which would otherwise report them as
        // unknown options.
        if (arg == "--play")
        {
            options.play = true;
            continue;
        }
        if (arg == "--trace")
        {
            options.trace = true;
            continue;
        }

        const bool takesValue = arg == "--out" || arg == "--seconds" || arg == "--rate" || arg == "--block" ||
                                arg == "--bpm" || arg == "--midi" || arg == "--state-in" ||
                                arg == "--state-out" || arg == "--param";
        juce::String value;
        if (!takeValue(args, i, takesValue, value, error)) return false;
        // Builds a message from the option and its raw text, e.g. "--rate 4000: expected a sample
        // rate in Hz, 8000..192000", and yields false so a branch can return it directly.
        const auto badValue = [&](const juce::String& why)
        {
            error = arg + " " + value + ": " + why;
            return false;
        };

        if (arg == "--out")
        {
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile(value);
            haveOut = true;
        }
        else if (arg == "--seconds")
        {
            // The whole render is held in memory: 10 minutes at 192 kHz is under 1 GB.
            if (!parseNumber(value, options.seconds) || options.seconds <= 0.0 || options.seconds > 600.0)
                return badValue("expected a length in seconds, 0 < S <= 600");
            haveSeconds = true;
        }
        else if (arg == "--rate")
        {
            // Both bounds are inclusive: 8000 and 192000 pass, 7999.5 fails.
            if (!parseNumber(value, options.sampleRate) || options.sampleRate < 8000.0 ||
                options.sampleRate > 192000.0)
                return badValue("expected a sample rate in Hz, 8000..192000");
        }
        else if (arg == "--block")
        {
            // parseInteger refuses fractions, so "512.5" fails instead of being truncated to 512.
            if (!parseInteger(value, options.blockSize) || options.blockSize < 1 || options.blockSize > 65536)
                return badValue("expected a block size in samples, 1..65536");
        }
        else if (arg == "--bpm")
        {
            if (!parseNumber(value, options.bpm) || options.bpm < 1.0 || options.bpm > 999.0)
                return badValue("expected a tempo in beats per minute, 1..999");
        }
        else if (arg == "--midi")
        {
            // Paths are only resolved against the working directory here; nothing in the parser
            // checks that the files exist.
            options.midi = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        }
        else if (arg == "--state-in")
        {
            options.stateIn = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        }
        else if (arg == "--state-out")
        {
            options.stateOut = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        }
        else if (arg == "--param")
        {
            // "gain=0.5" gives id "gain" and 0.5. The id is trimmed and everything after the first
            // "=" must be one number, so "gain=0.5=1", "=0.5" and "gain" are all refused.
            const auto id = value.upToFirstOccurrenceOf("=", false, false).trim();
            double v = 0.0;
            if (!value.contains("=") || id.isEmpty() ||
                !parseNumber(value.fromFirstOccurrenceOf("=", false, false), v) || v < 0.0 || v > 1.0)
                return badValue("expected ID=VALUE with a normalised value 0..1");
            // Pairs accumulate in argument order, repeats of one id included; the value is
            // narrowed to float only after the 0..1 check.
            options.params.emplace_back(id, static_cast<float>(v));
        }
    }

    // With both required options missing, --out is the one reported.
    if (!haveOut)
    {
        error = "render needs --out FILE.wav";
        return false;
    }
    if (!haveSeconds)
    {
        error = "render needs --seconds S";
        return false;
    }
    return true;
}

// Stress has no required options and no value-less flags, so every argument must be one of its
// four value options; options not given keep the values the reset Command holds.
bool parseStress(const juce::StringArray& args, StressOptions& options, juce::String& error)
{
    for (int i = 2; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool takesValue =
            arg == "--seed" || arg == "--seconds" || arg == "--rate" || arg == "--debug-inject";
        juce::String value;
        if (!takeValue(args, i, takesValue, value, error)) return false;
        const auto badValue = [&](const juce::String& why)
        {
            error = arg + " " + value + ": " + why;
            return false;
        };

        double number = 0.0;
        if (arg == "--seed")
        {
            // Checked as a double so the whole unsigned 32-bit range fits before the cast:
            // 4294967295 passes, 4294967296 and 1.5 fail.
            if (!parseNumber(value, number) || number != std::floor(number) || number < 0.0 ||
                number > 4294967295.0)
                return badValue("expected a whole number 0..4294967295");
            options.seed = static_cast<std::uint32_t>(number);
        }
        else if (arg == "--seconds")
        {
            // Up to an hour here, against render's 600 s.
            if (!parseNumber(value, options.seconds) || options.seconds <= 0.0 || options.seconds > 3600.0)
                return badValue("expected a length in seconds, 0 < S <= 3600");
        }
        else if (arg == "--rate")
        {
            if (!parseNumber(value, options.sampleRate) || options.sampleRate < 8000.0 ||
                options.sampleRate > 192000.0)
                return badValue("expected a sample rate in Hz, 8000..192000");
        }
        else if (arg == "--debug-inject")
        {
            // Only these four names pass, and the text is stored exactly as given.
            if (value != "nan" && value != "plugin-alloc" && value != "host-alloc" && value != "silence")
                return badValue("expected nan, plugin-alloc, host-alloc or silence");
            options.debugInject = value;
        }
    }
    return true;
}

// Like parseRender, with one value-less flag, --play, and one required option, --out.
bool parseSnapshot(const juce::StringArray& args, SnapshotOptions& options, juce::String& error)
{
    bool haveOut = false;
    for (int i = 2; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--play")
        {
            options.play = true;
            continue;
        }
        const bool takesValue = arg == "--out" || arg == "--scale" || arg == "--state-in" || arg == "--then";
        juce::String value;
        if (!takeValue(args, i, takesValue, value, error)) return false;

        if (arg == "--out")
        {
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile(value);
            haveOut = true;
        }
        else if (arg == "--scale")
        {
            // A scale that parses but lies outside 0.5..2 is already stored in `options.scale`,
            // yet the false return invalidates the whole Command.
            if (!parseNumber(value, options.scale) || options.scale < 0.5 || options.scale > 2.0)
            {
                error = arg + " " + value + ": expected a scale 0.5..2";
                return false;
            }
        }
        else if (arg == "--state-in")
        {
            options.stateIn = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        }
        else if (arg == "--then")
        {
            options.then = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        }
    }
    if (!haveOut)
    {
        error = "snapshot needs --out FILE.png";
        return false;
    }
    return true;
}

// `--type ID=TEXT`, any number of times; the text may be empty or hold blanks and "=".
bool parseTexts(const juce::StringArray& args, TextsOptions& options, juce::String& error)
{
    for (int i = 2; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // takeValue is not used: any argument other than --type, or a --type with nothing after
        // it, gets this one message.
        if (arg != "--type" || i + 1 >= args.size())
        {
            error = "texts takes only --type ID=TEXT: " + arg;
            return false;
        }
        const auto value = args[++i];
        // Only the id is trimmed; the text after the first "=" is kept as is, so "gain= -3 dB"
        // gives " -3 dB", "name==x" gives "=x" and "name=" gives an empty text.
        const auto id = value.upToFirstOccurrenceOf("=", false, false).trim();
        if (!value.contains("=") || id.isEmpty())
        {
            error = "--type " + value + ": expected ID=TEXT";
            return false;
        }
        options.typed.emplace_back(id, value.fromFirstOccurrenceOf("=", false, false));
    }
    return true;
}

} // namespace

bool parseCommandLine(const juce::StringArray& args, Command& command, juce::String& error)
{
    // Reset first so a reused Command keeps nothing from an earlier parse.
    command = {};
    // Help needs no bundle, and an empty argument list also means help.
    if (args.isEmpty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h")
    {
        command.kind = Command::Kind::help;
        return true;
    }

    if (args[0] == "info")
        command.kind = Command::Kind::info;
    else if (args[0] == "render")
        command.kind = Command::Kind::render;
    else if (args[0] == "stress")
        command.kind = Command::Kind::stress;
    else if (args[0] == "snapshot")
        command.kind = Command::Kind::snapshot;
    else if (args[0] == "texts")
        command.kind = Command::Kind::texts;
    else
    {
        error = "unknown command: " + args[0];
        return false;
    }

    // An option in the bundle's place is taken as a missing bundle, not parsed as an option.
    if (args.size() < 2 || args[1].startsWith("--"))
    {
        error = args[0] + " needs a BUNDLE (a .vst3 folder)";
        return false;
    }
    command.bundle = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);

    // Each command fills only its own options struct; the others stay as the reset left them.
    if (command.kind == Command::Kind::texts) return parseTexts(args, command.texts, error);
    if (command.kind == Command::Kind::info)
    {
        if (args.size() > 2)
        {
            error = args[0] + " takes no options: " + args[2];
            return false;
        }
        return true;
    }
    if (command.kind == Command::Kind::stress) return parseStress(args, command.stress, error);
    if (command.kind == Command::Kind::snapshot) return parseSnapshot(args, command.snapshot, error);
    // Only Kind::render reaches here, since help, texts, info, stress and snapshot have all
    // returned above.
    return parseRender(args, command.render, error);
}

// Plain text only: nothing ties it to the parsers above, so an option or range changed there must
// be changed here by hand.
juce::String usageText()
{
    return "usage:\n"
           "  aytumbo-host info BUNDLE\n"
           "  aytumbo-host render BUNDLE --out FILE.wav --seconds S [--rate 48000] [--block 512]\n"
           "               [--bpm 120] [--play] [--midi FILE.mid] [--param ID=VALUE]...\n"
           "               [--state-in FILE] [--state-out FILE] [--trace]\n"
           "  aytumbo-host stress BUNDLE [--seed 1] [--seconds 10] [--rate 48000]\n"
           "  aytumbo-host snapshot BUNDLE --out FILE.png [--scale S] [--state-in FILE] [--play]\n"
           "               [--then FILE.png]\n"
           "  aytumbo-host clicks BUNDLE [click:X,Y | wait:MS | render:MS | params | state]...\n"
           "  aytumbo-host texts BUNDLE [--type ID=TEXT]...\n"
           "\n"
           "BUNDLE is a .vst3 folder. --param takes a normalised value 0..1 and an identifier that is\n"
           "either the numeric VST3 parameter id that `info` prints or the plug-in's string id.\n"
           "--state-in/--state-out read and write the block a host stores in its project.\n"
           "--trace prints the play head at every block and every MIDI event delivered.\n"
           "stress plays the plug-in as a demanding host would (random block sizes, automation, notes,\n"
           "transport jumps, new sample rates, state saves and loads), checks every output sample, the\n"
           "allocations inside each block and that sound returns after every reset, and exits\n"
           "non-zero on any failure. The same seed makes the same run.\n"
           "snapshot opens the plug-in's editor in its own window on the X display (DISPLAY), lets it\n"
           "paint (1.5 s at least, then until the picture stays the same) and writes a PNG of what the\n"
           "screen shows there. --scale S (0.5..2) resizes the window to S times the panel's\n"
           "1780 x 1082. The display needs a 24-bit screen large enough for the window, e.g.\n"
           "xvfb-run -a -s \"-screen 0 3600x2200x24\". --play then runs the transport (120 bpm from\n"
           "beat 0, the plug-in processing in real time on a thread of its own) and takes the picture\n"
           "once it shows a change; --then FILE.png writes a second picture 0.4 s after the first at\n"
           "least, once the screen shows a change.\n"
           "clicks opens the editor the same way at scale 1 and runs its steps in order: a left click at\n"
           "window pixels X,Y (through XTest; the step ends once the editor has answered it), a wait,\n"
           "audio rendered (its peak, RMS, zero crossings per second and onset printed), a hash of the\n"
           "parameter values or of the state.\n"
           "texts reads each parameter's text back through the plug-in, as a host's parameter box\n"
           "does, for every step of a discrete parameter and 1001 values of a continuous one, and\n"
           "whether an unreadable text keeps the value; it exits 1 when any text reads back as another.\n"
           "--type ID=TEXT then reads TEXT as typed into that parameter at its default value and\n"
           "prints the value it gives and that value's text.\n";
}

} // namespace aytumbo::host
