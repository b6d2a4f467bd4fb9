#include "StressCommand.h"

#include "AllocationWatch.h"
#include "AudioThread.h"
#include "FactoryReader.h"
#include "FaultInjection.h"
#include "HostBehaviour.h"
#include "OutputCheck.h"
#include "PluginLoader.h"
#include "StressPlayHead.h"

#include <iostream>
#include <limits>

namespace aytumbo::host
{
namespace
{

// The largest prepared size HostBehaviour offers, and so the longest block.
constexpr int kLongestBlock = 8192;

// How often each host event comes, per second of random play.
constexpr double kPreparesPerSecond = 0.15;
constexpr double kSavesPerSecond = 0.5;
constexpr double kLoadsPerSecond = 0.15;
constexpr double kKnobTurnsPerSecond = 1.0; // a parameter moved on the message thread, as from the host's UI
constexpr double kPlayTogglesPerSecond = 0.4;
constexpr double kJumpsPerSecond = 0.4;
constexpr double kTempoChangesPerSecond = 0.6;
constexpr double kPositionModeChangesPerSecond = 0.05;

// The sound check after a reset: with every parameter at its default and every note off, the
// output falls below kQuietLevel for kQuietSeconds within kMaxSettleSeconds; then a note on each
// lane in turn reaches kAudibleLevel within kProbeSeconds. The lanes' default hits peak at -1 to
// -20 dBFS; hits played earlier with long decays ring on through all-notes-off (the lanes'
// default release holds), for up to about 12 s. Quiet lies 15 dB under audible, so a tail
// can never pass for a probe's hit.
constexpr float kQuietLevel = 5.6e-3f; // -45 dBFS
constexpr double kQuietSeconds = 0.01;
constexpr double kMaxSettleSeconds = 20.0;
constexpr float kAudibleLevel = 3.16e-2f; // -30 dBFS
constexpr double kProbeSeconds = 0.1;
constexpr int kProbeNotes[] = {36, 50, 62, 74, 86}; // one note in each lane's range
constexpr const char* kLaneNames[] = {"BODY", "SNARE", "MACHINE", "METAL", "HIHAT"};

constexpr size_t kSavedStatesKept = 16;
// The block a debug fault goes into: late enough that the plug-in is well under way.
constexpr juce::int64 kInjectAtBlock = 200;

juce::String dbfs(float level)
{
    return juce::String(juce::Decibels::gainToDecibels(level, -200.0f), 1);
}

class StressRun
{
public:
    StressRun(juce::AudioPluginInstance& instance, const StressOptions& runOptions)
        : plugin(instance), options(runOptions), behaviour(runOptions.seed),
          buffer(juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                 kLongestBlock),
          outputChannels(instance.getTotalNumOutputChannels())
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->isAutomatable()) parameters.push_back(parameter);
        midi.ensureSize(4096);
    }

    int run();

private:
    void prepare(double rate, int blockSize);
    void randomHostEvents(double blockSeconds);
    void randomBlock();
    void saveState();
    void loadState();
    void checkSoundReturns(const juce::String& reason);
    // Renders until the output has been quiet long enough; false when it never is. `lastPeak`:
    // the last block's peak.
    bool settle(float& lastPeak);
    float renderFor(double seconds);
    // Plays one block with the pending `midi` and `automation`; returns its peak.
    float playBlock(int numSamples);
    void fail(const juce::String& why) { failures.addIfNotAlreadyThere(why); }
    // Prints what was done and found; true when every check passed.
    bool report() const;

    juce::AudioPluginInstance& plugin;
    const StressOptions& options;
    HostBehaviour behaviour;
    StressPlayHead playHead;
    AudioThread audioThread;
    OutputCheck output;
    std::vector<juce::AudioProcessorParameter*> parameters; // the automatable ones
    std::vector<juce::MemoryBlock> savedStates;             // [0]: the state of a fresh instance
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;                                                    // the next block's events
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> automation; // the next block's values
    int outputChannels;
    double sampleRate = 48000.0;
    int preparedSize = 512;

    // What was done and found.
    juce::int64 renderedSamples = 0, blocks = 0;
    double playedSeconds = 0.0, checkSeconds = 0.0;
    long notes = 0, automationValues = 0, hostileValues = 0, knobTurns = 0, transportChanges = 0;
    long prepares = 0, saves = 0, loads = 0, resets = 0, resetsWithSound = 0;
    long pluginAllocations = 0, hostAllocations = 0, loaderAllocations = 0;
    juce::String firstAllocationBlock;
    juce::StringArray failures;
};

int StressRun::run()
{
    std::cout << "stress: seed " << options.seed << ", " << options.seconds << " s, first rate "
              << options.sampleRate << " Hz, allocation check "
              << (allocwatch::available() ? "on" : "off (sanitizer build)") << "\n";

    plugin.setPlayHead(&playHead);
    plugin.enableAllBuses();
    saveState(); // the state of a fresh instance, for loading later
    prepare(options.sampleRate, behaviour.preparedBlockSize());
    checkSoundReturns("first prepare");

    while (playedSeconds < options.seconds) randomBlock();

    plugin.releaseResources();
    plugin.setPlayHead(nullptr);
    return report() ? 0 : 1;
}

void StressRun::prepare(double rate, int blockSize)
{
    plugin.releaseResources();
    sampleRate = rate;
    preparedSize = blockSize;
    plugin.prepareToPlay(rate, blockSize);
    ++prepares;
}

void StressRun::saveState()
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    if (savedStates.size() >= kSavedStatesKept)
        savedStates.erase(savedStates.begin() + 1 + behaviour.nextInt(int(savedStates.size()) - 1));
    savedStates.push_back(std::move(state));
    ++saves;
}

void StressRun::loadState()
{
    // The latest save, an earlier one or the fresh instance's.
    const int pick = behaviour.nextInt(10);
    const size_t index = pick < 4   ? savedStates.size() - 1
                         : pick < 8 ? size_t(behaviour.nextInt(int(savedStates.size())))
                                    : 0;
    const auto& state = savedStates[index];
    plugin.setStateInformation(state.getData(), int(state.getSize()));
    ++loads;
    checkSoundReturns("state load (save " + juce::String(int(index)) + " of " +
                      juce::String(int(savedStates.size())) + ")");
}

void StressRun::randomHostEvents(double blockSeconds)
{
    if (behaviour.happens(kPreparesPerSecond, blockSeconds))
    {
        const double rate = behaviour.sampleRate();
        const int size = behaviour.preparedBlockSize();
        prepare(rate, size);
        checkSoundReturns("prepare at " + juce::String(rate, 0) + " Hz for " + juce::String(size) +
                          " samples");
    }
    if (behaviour.happens(kSavesPerSecond, blockSeconds)) saveState();
    if (behaviour.happens(kLoadsPerSecond, blockSeconds)) loadState();
    if (behaviour.happens(kKnobTurnsPerSecond, blockSeconds))
    {
        auto* parameter = parameters[size_t(behaviour.nextInt(int(parameters.size())))];
        parameter->setValueNotifyingHost(float(behaviour.nextInt(1001)) / 1000.0f);
        ++knobTurns;
    }

    if (behaviour.happens(kPlayTogglesPerSecond, blockSeconds))
    {
        playHead.setPlaying(!playHead.isPlaying());
        ++transportChanges;
    }
    if (behaviour.happens(kJumpsPerSecond, blockSeconds))
    {
        playHead.jumpTo(behaviour.jumpTarget(), sampleRate);
        ++transportChanges;
    }
    if (behaviour.happens(kTempoChangesPerSecond, blockSeconds))
    {
        playHead.setTempo(behaviour.tempo());
        ++transportChanges;
    }
    if (behaviour.happens(kPositionModeChangesPerSecond, blockSeconds))
    {
        playHead.setReportsPosition(behaviour.chance(0.5));
        ++transportChanges;
    }
}

void StressRun::randomBlock()
{
    // Events between blocks come first, as often as the coming block is long; a new prepare
    // changes what the block may be.
    int n = behaviour.blockSize(preparedSize);
    const int preparedBefore = preparedSize;
    randomHostEvents(n / sampleRate);
    if (preparedSize != preparedBefore) n = behaviour.blockSize(preparedSize);
    const double seconds = n / sampleRate;
    notes += behaviour.addNotes(midi, n, seconds);

    // Automation on every block: mostly a few parameters, sometimes many, now and then all.
    int count = 1 + behaviour.nextInt(4);
    if (behaviour.chance(0.01))
        count = int(parameters.size());
    else if (behaviour.chance(0.3))
        count = 5 + behaviour.nextInt(40);
    for (int i = 0; i < count; ++i)
    {
        bool hostile = false;
        const float value = behaviour.automationValue(hostile);
        automation.emplace_back(parameters[size_t(behaviour.nextInt(int(parameters.size())))], value);
        hostileValues += hostile ? 1 : 0;
    }
    automationValues += count;

    playBlock(n);
    playedSeconds += seconds;
}

float StressRun::playBlock(int n)
{
    jassert(n <= preparedSize && preparedSize <= kLongestBlock);
    // The plug-in must see a buffer of exactly this block's length.
    juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
    view.clear();

    const bool inject = blocks == kInjectAtBlock;
    allocwatch::Counts counts;

    audioThread.run(
        [&]
        {
            // A DAW's automation: set on the audio thread, delivered with the block.
            for (const auto& [parameter, value] : automation) parameter->setValue(value);
            allocwatch::Scope scope;
            plugin.processBlock(view, midi);
            if (inject && options.debugInject == "plugin-alloc") makePluginAllocate(plugin);
            if (inject && options.debugInject == "host-alloc") allocateInHost();
            counts = scope.counts();
            playHead.advance(n, sampleRate);
        });
    automation.clear();
    midi.clear();

    if (inject && options.debugInject == "nan")
        view.setSample(0, n / 2, std::numeric_limits<float>::quiet_NaN());

    if (counts.plugin > 0 && firstAllocationBlock.isEmpty())
        firstAllocationBlock = "block " + juce::String(blocks) + " at sample " +
                               juce::String(renderedSamples) + ": " + juce::String(n) + " samples of " +
                               juce::String(preparedSize) + " prepared, " + juce::String(sampleRate, 0) +
                               " Hz";
    pluginAllocations += counts.plugin;
    hostAllocations += counts.host;
    loaderAllocations += counts.loader;
    ++blocks;

    const float peak = output.check(view, outputChannels, renderedSamples);
    renderedSamples += n;
    return peak;
}

float StressRun::renderFor(double seconds)
{
    float peak = 0.0f;
    const auto total = juce::int64(std::ceil(seconds * sampleRate));
    for (juce::int64 done = 0; done < total;)
    {
        const int size = behaviour.blockSize(preparedSize);
        peak = juce::jmax(peak, playBlock(size));
        done += size;
        checkSeconds += size / sampleRate;
    }
    return peak;
}

bool StressRun::settle(float& lastPeak)
{
    const auto quietNeeded = juce::int64(std::ceil(kQuietSeconds * sampleRate));
    const auto limit = juce::int64(std::ceil(kMaxSettleSeconds * sampleRate));
    juce::int64 quiet = 0;
    for (juce::int64 done = 0; done < limit;)
    {
        const int size = behaviour.blockSize(preparedSize);
        lastPeak = playBlock(size);
        quiet = lastPeak < kQuietLevel ? quiet + size : 0;
        done += size;
        checkSeconds += size / sampleRate;
        if (quiet >= quietNeeded) return true;
    }
    return false;
}

void StressRun::checkSoundReturns(const juce::String& reason)
{
    const long reset = ++resets;
    const auto where = "reset " + juce::String(reset) + " (" + reason + ")";
    const bool wasPlaying = playHead.isPlaying();
    playHead.setPlaying(false);

    // Every parameter back to its default, every note off.
    for (auto* parameter : parameters) automation.emplace_back(parameter, parameter->getDefaultValue());
    midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
    midi.addEvent(juce::MidiMessage::allSoundOff(1), 0);

    bool ok = true;
    juce::String peaks;
    for (int lane = 0; lane < 5 && ok; ++lane)
    {
        float lastPeak = 0.0f;
        if (!settle(lastPeak))
        {
            fail(where + ": still sounding " + juce::String(kMaxSettleSeconds) +
                 " s after every note went off (" + dbfs(lastPeak) + " dBFS)");
            ok = false;
            break;
        }
        midi.addEvent(juce::MidiMessage::noteOn(1, kProbeNotes[lane], juce::uint8(127)), 0);
        const float peak = renderFor(kProbeSeconds);
        peaks << " " << kLaneNames[lane] << " " << dbfs(peak);
        if (peak < kAudibleLevel)
        {
            fail(where + ": " + kLaneNames[lane] + " silent, peak " + dbfs(peak) + " dBFS");
            ok = false;
        }
        midi.addEvent(juce::MidiMessage::noteOff(1, kProbeNotes[lane]), 0);
        midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
    }
    if (ok) ++resetsWithSound;
    std::cout << where << ": " << (ok ? "sound on every lane" : "FAILED") << ", peaks (dBFS):" << peaks
              << "\n";
    playHead.setPlaying(wasPlaying);
}

bool StressRun::report() const
{
    std::cout << "blocks: " << blocks << "\n"
              << "played: " << juce::String(playedSeconds, 3) << " s of random play, "
              << juce::String(checkSeconds, 3) << " s of sound checks\n"
              << "notes: " << notes << "\n"
              << "automation values: " << automationValues << "\n"
              << "hostile values: " << hostileValues << "\n"
              << "knob turns: " << knobTurns << "\n"
              << "transport changes: " << transportChanges << "\n"
              << "prepares: " << prepares << "\n"
              << "states saved: " << saves << "\n"
              << "states loaded: " << loads << "\n";
    if (allocwatch::available())
    {
        std::cout << "plug-in allocations: " << pluginAllocations << "\n"
                  << "host allocations: " << hostAllocations << "\n"
                  << "thread-local set-up allocations: " << loaderAllocations << "\n";
        if (pluginAllocations > 0)
            std::cout << "first plug-in allocation: " << firstAllocationBlock << "\n"
                      << allocwatch::firstPluginAllocationStack() << "\n";
    }
    else
        std::cout << "plug-in allocations: not counted (sanitizer build)\n";
    std::cout << "non-finite samples: " << output.nonFinite() << "\n"
              << "samples beyond 1: " << output.outOfRange() << "\n";
    if (output.firstFault().isNotEmpty()) std::cout << "first bad sample: " << output.firstFault() << "\n";
    std::cout << "sound after resets: " << resetsWithSound << " of " << resets << "\n"
              << "actions: " << juce::String::toHexString(juce::int64(behaviour.digest())) << "\n";

    juce::StringArray all(failures);
    if (output.nonFinite() > 0) all.add(juce::String(output.nonFinite()) + " non-finite output samples");
    if (output.outOfRange() > 0) all.add(juce::String(output.outOfRange()) + " output samples beyond 1");
    if (pluginAllocations > 0)
        all.add(juce::String(pluginAllocations) + " plug-in allocations inside blocks");
    for (const auto& failure : all) std::cout << "failure: " << failure << "\n";
    std::cout << "result: " << (all.isEmpty() ? "pass" : "FAIL") << "\n";
    return all.isEmpty();
}

} // namespace

int runStress(const juce::File& bundle, const StressOptions& options)
{
    juce::String error;
    auto loaded = loadPlugin(bundle, options.sampleRate, 512, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    if (allocwatch::available() && !allocwatch::watchModule(moduleFileOf(bundle)))
    {
        std::cerr << "error: the plug-in's module is not loaded from "
                  << moduleFileOf(bundle).getFullPathName() << "\n";
        return 1;
    }
    if (loaded.instance->getTotalNumOutputChannels() < 1)
    {
        std::cerr << "error: the plug-in has no audio output\n";
        return 1;
    }

    StressRun run(*loaded.instance, options);
    return run.run();
}

} // namespace aytumbo::host
