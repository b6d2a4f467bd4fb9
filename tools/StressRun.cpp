/*
 * Runs one stress session. The constructor collects the automatable parameters and sizes the
 * buffer once. run saves the fresh state, prepares, sound-checks, then plays random blocks until
 * the requested seconds have played. Before each block randomBlock fires host events with odds
 * scaled by the block's length, then queues notes and automation. playBlock delivers both on the
 * audio thread inside an allocation scope and checks the output. Prepares and state loads each
 * trigger a sound check, and report turns the counters and failures into the exit code.
 */
#include "StressRun.h"

#include "AllocationWatch.h"
#include "FaultInjection.h"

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

// Beyond this many saves, one earlier save is dropped for each new one.
constexpr size_t kSavedStatesKept = 16;
// The block a debug fault goes into: late enough that the plug-in is well under way.
constexpr juce::int64 kInjectAtBlock = 200;

} // namespace

// The buffer takes the larger of the input and output channel counts and the longest block any
// prepare can ask for, so playBlock only ever views a prefix of it.
StressRun::StressRun(juce::AudioPluginInstance& instance, const StressOptions& runOptions)
    : plugin(instance), options(runOptions), behaviour(runOptions.seed),
      buffer(juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
             kLongestBlock),
      outputChannels(instance.getTotalNumOutputChannels())
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable()) parameters.push_back(parameter);
    midi.ensureSize(4096);
}

int StressRun::run()
{
    std::cout << "stress: seed " << options.seed << ", " << options.seconds << " s, first rate "
              << options.sampleRate << " Hz, allocation check "
              << (allocwatch::available() ? "on" : "off (sanitizer build)") << std::endl;

    // The play head is attached before the first block and detached only after releaseResources.
    plugin.setPlayHead(&playHead);
    plugin.enableAllBuses();
    // Saving before the first prepare puts the fresh instance's state at savedStates[0], which
    // saveState never erases.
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
    // Releasing first makes every re-prepare a full release-and-prepare pair. The rate and size
    // are stored before prepareToPlay so the following blocks use them.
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
    // The pick splits at 4 and 8: below 4 the latest save is loaded, below 8 a randomly indexed
    // one, otherwise the fresh state.
    const size_t index = pick < 4   ? savedStates.size() - 1
                         : pick < 8 ? size_t(behaviour.nextInt(int(savedStates.size())))
                                    : 0;
    const auto& state = savedStates[index];
    // Every load is followed by a sound check, so a state that leaves the plug-in silent is
    // reported with the save's index.
    plugin.setStateInformation(state.getData(), int(state.getSize()));
    ++loads;
    checkSoundReturns("state load (save " + juce::String(int(index)) + " of " +
                      juce::String(int(savedStates.size())) + ")");
}

void StressRun::randomHostEvents(double blockSeconds)
{
    // Each event's odds scale with blockSeconds, so a longer block sees proportionally more host
    // events.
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
        // The value moves in steps of 1/1000; a draw of 500 sets 0.5. This happens on the message
        // thread, between blocks.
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
    // A prepare may have shrunk the prepared size below the block already drawn, so the block is
    // drawn again for the new size. The seconds below also use the new rate.
    if (preparedSize != preparedBefore) n = behaviour.blockSize(preparedSize);
    const double seconds = n / sampleRate;
    notes += behaviour.addNotes(midi, n, seconds);

    // Automation on every block: mostly a few parameters, sometimes many, now and then all.
    int count = 1 + behaviour.nextInt(4);
    // Each block has a 1% chance of automating every parameter and otherwise a 30% chance of a
    // larger batch.
    if (behaviour.chance(0.01))
        count = int(parameters.size());
    else if (behaviour.chance(0.3))
        count = 5 + behaviour.nextInt(40);
    for (int i = 0; i < count; ++i)
    {
        bool hostile = false;
        // automationValue flags values it made hostile, and only those are counted as such.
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
    // The block may not exceed the prepared size, and the prepared size may not exceed the buffer.
    jassert(n <= preparedSize && preparedSize <= kLongestBlock);
    // The plug-in must see a buffer of exactly this block's length.
    juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
    view.clear();

    // A debug fault is injected in exactly one block, the one numbered kInjectAtBlock.
    const bool inject = blocks == kInjectAtBlock;
    allocwatch::Counts counts;

    audioThread.run(
        [&]
        {
            // A DAW's automation: set on the audio thread, delivered with the block.
            for (const auto& [parameter, value] : automation) parameter->setValue(value);
            // The scope opens after the parameter values are set, so only processBlock and the
            // injected faults are counted.
            allocwatch::Scope scope;
            plugin.processBlock(view, midi);
            if (inject && options.debugInject == "plugin-alloc") makePluginAllocate(plugin);
            if (inject && options.debugInject == "host-alloc") allocateInHost();
            counts = scope.counts();
            // The transport advances after the block it described, still on the audio thread.
            playHead.advance(n, sampleRate);
        });
    // Clearing after the block delivers each queued event and value exactly once.
    automation.clear();
    midi.clear();

    // The NaN goes in after processing, so the output check below finds it as if the plug-in
    // produced it.
    if (inject && options.debugInject == "nan")
        view.setSample(0, n / 2, std::numeric_limits<float>::quiet_NaN());
    if (inSoundCheck && options.debugInject == "silence") view.clear();

    // Only the first allocating block is recorded, with its rate and sizes, for the report.
    if (counts.plugin > 0 && firstAllocationBlock.isEmpty())
        firstAllocationBlock = "block " + juce::String(blocks) + " at sample " +
                               juce::String(renderedSamples) + ": " + juce::String(n) + " samples of " +
                               juce::String(preparedSize) + " prepared, " + juce::String(sampleRate, 0) +
                               " Hz";
    pluginAllocations += counts.plugin;
    hostAllocations += counts.host;
    loaderAllocations += counts.loader;
    ++blocks;

    // renderedSamples, taken before it grows, gives fault reports their absolute sample position.
    const float peak = output.check(view, outputChannels, renderedSamples);
    renderedSamples += n;
    return peak;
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
    // Allocation lines appear only where counting was on, so zero is never printed for uncounted
    // runs.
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

    // The failures are copied so that output and allocation faults can be added without changing
    // state in a const method.
    juce::StringArray all(failures);
    if (output.nonFinite() > 0) all.add(juce::String(output.nonFinite()) + " non-finite output samples");
    if (output.outOfRange() > 0) all.add(juce::String(output.outOfRange()) + " output samples beyond 1");
    if (pluginAllocations > 0)
        all.add(juce::String(pluginAllocations) + " plug-in allocations inside blocks");
    for (const auto& failure : all) std::cout << "failure: " << failure << "\n";
    std::cout << "result: " << (all.isEmpty() ? "pass" : "FAIL") << "\n";
    // The run passes only when no failure of any kind was collected.
    return all.isEmpty();
}

} // namespace aytumbo::host
