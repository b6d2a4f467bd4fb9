/*
 * Runs one offline render in a fixed order: the MIDI file is read before the plug-in is created,
 * so a bad file fails fast; then the state file, the parameter values, the play head and
 * preparation; then a block loop fills a buffer the length of the whole render; after release the
 * state is saved, the WAV written, and per-channel statistics printed. Every failure writes
 * "error:" to standard error and returns 1.
 */
#include "RenderCommand.h"

#include "MidiSchedule.h"
#include "PluginLoader.h"
#include "TransportPlayHead.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace aytumbo::host
{
namespace
{

int fail(const juce::String& message)
{
    std::cerr << "error: " << message << "\n";
    return 1;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              juce::String& error)
{
    // Deleted first because a file output stream appends to an existing file, which would leave an
    // older render's bytes in front.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    if (!static_cast<juce::FileOutputStream&>(*stream).openedOk())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    // 32 bits per sample makes JUCE's WAV writer store IEEE floats.
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + file.getFullPathName();
        return false;
    }
    // Released only after the writer exists; on the earlier returns the unique pointer still
    // deletes the stream.
    stream.release(); // the writer owns the stream now
    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }
    return true;
}

void printTraceBlock(juce::int64 blockIndex, juce::int64 start, int numSamples, const TransportPlayHead& head)
{
    const auto position = head.getPosition();
    // Missing position values print as 0.
    std::cout << "block " << blockIndex << " start=" << start << " samples=" << numSamples
              << " playing=" << (position->getIsPlaying() ? "yes" : "no")
              << " timeInSamples=" << position->getTimeInSamples().orFallback(0)
              << " ppq=" << juce::String(position->getPpqPosition().orFallback(0.0), 6)
              << " barStartPpq=" << juce::String(position->getPpqPositionOfLastBarStart().orFallback(0.0), 6)
              << " bpm=" << juce::String(position->getBpm().orFallback(0.0), 3) << "\n";
}

void printTraceEvents(juce::int64 blockIndex, juce::int64 start, const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // Any message that is not a note-on is labelled note-off, which holds because the schedule
        // keeps only notes.
        std::cout << "event block=" << blockIndex << " offset=" << metadata.samplePosition
                  << " sample=" << start + metadata.samplePosition << " "
                  << (message.isNoteOn() ? "note-on" : "note-off") << " channel=" << message.getChannel()
                  << " note=" << message.getNoteNumber()
                  << " velocity=" << static_cast<int>(message.getVelocity()) << "\n";
    }
}

} // namespace

int runRender(const juce::File& bundle, const RenderOptions& options)
{
    juce::String error;
    MidiSchedule schedule;
    // With no MIDI file the schedule stays empty and every block gets no events.
    if (options.midi != juce::File() && !schedule.load(options.midi, options.sampleRate, error))
        return fail(error);

    auto loaded = loadPlugin(bundle, options.sampleRate, options.blockSize, error);
    if (loaded.instance == nullptr) return fail(error);
    auto& plugin = *loaded.instance;

    // The state goes in before the parameter values, so a --param value overrides the loaded
    // state.
    if (options.stateIn != juce::File() && !loadStateFile(plugin, options.stateIn, error)) return fail(error);

    // The first unknown id ends the run before the plug-in is prepared.
    for (const auto& [id, value] : options.params)
    {
        auto* parameter = findParameter(plugin, id);
        if (parameter == nullptr) return fail("no parameter with id " + id);
        parameter->setValueNotifyingHost(value);
    }

    // The play head lives on this stack frame, so it is detached after release, before it goes out
    // of scope.
    TransportPlayHead playHead(options.sampleRate, options.bpm, options.play);
    plugin.setPlayHead(&playHead);
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails(options.sampleRate, options.blockSize);
    plugin.prepareToPlay(options.sampleRate, options.blockSize);

    // For example, 2.5 s at 48000 Hz is 120000 samples: 235 blocks of 512, the last only 192
    // samples long.
    const auto totalSamples = static_cast<int>(std::llround(options.seconds * options.sampleRate));
    const int outputChannels = plugin.getTotalNumOutputChannels();
    // The block buffer is wide enough for the inputs too; only the output channels are copied out.
    const int bufferChannels = juce::jmax(plugin.getTotalNumInputChannels(), outputChannels);
    if (outputChannels < 1)
    {
        // Already prepared at this point, so resources are released before failing.
        plugin.releaseResources();
        return fail("the plug-in has no audio output");
    }

    juce::AudioBuffer<float> rendered(outputChannels, totalSamples);
    juce::AudioBuffer<float> block(bufferChannels, options.blockSize);
    juce::MidiBuffer midi;

    juce::int64 blockIndex = 0;
    for (int start = 0; start < totalSamples; start += options.blockSize, ++blockIndex)
    {
        const int n = juce::jmin(options.blockSize, totalSamples - start);
        // The plug-in must see a buffer of exactly this block's length.
        juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), bufferChannels, n);
        view.clear();
        midi.clear();
        schedule.fillBlock(start, n, midi);

        if (options.trace)
        {
            // Traced before processing, so the position shown is the one the plug-in sees for this
            // block.
            printTraceBlock(blockIndex, start, n, playHead);
            printTraceEvents(blockIndex, start, midi);
        }

        plugin.processBlock(view, midi);
        for (int ch = 0; ch < outputChannels; ++ch) rendered.copyFrom(ch, start, view, ch, 0, n);
        // Advanced by the samples actually processed, keeping the play head in step after a short
        // last block.
        playHead.advance(n);
    }

    // The state is read after release, from the plug-in as the render left it.
    plugin.releaseResources();
    plugin.setPlayHead(nullptr);

    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock state;
        plugin.getStateInformation(state);
        if (!options.stateOut.replaceWithData(state.getData(), state.getSize()))
            return fail("cannot write state file " + options.stateOut.getFullPathName());
    }

    if (!writeWav(options.out, rendered, options.sampleRate, error)) return fail(error);

    std::cout << "rendered: " << totalSamples << " samples, "
              << juce::String(totalSamples / options.sampleRate, 6) << " s at "
              << juce::String(options.sampleRate, 0) << " Hz, " << outputChannels << " channels, "
              << schedule.events().size() << " MIDI events, to " << options.out.getFullPathName() << "\n";

    // Non-finite samples are counted over all channels and left out of peak and RMS; the WAV is
    // already written when they make the run fail.
    juce::int64 nonFinite = 0;
    for (int ch = 0; ch < outputChannels; ++ch)
    {
        const float* x = rendered.getReadPointer(ch);
        double peak = 0.0, sumSquares = 0.0;
        for (int i = 0; i < totalSamples; ++i)
        {
            if (!std::isfinite(x[i]))
            {
                ++nonFinite;
                continue;
            }
            peak = juce::jmax(peak, static_cast<double>(std::abs(x[i])));
            sumSquares += static_cast<double>(x[i]) * x[i];
        }
        // The floor of 1 avoids dividing by zero on an empty render: 0 samples give an RMS of 0,
        // printed as -200 dBFS.
        const double rms = std::sqrt(sumSquares / juce::jmax(1, totalSamples));
        std::cout << "channel " << ch << ": peak " << juce::String(peak, 6) << " ("
                  << juce::String(juce::Decibels::gainToDecibels(peak, -200.0), 2) << " dBFS), rms "
                  << juce::String(rms, 6) << " ("
                  << juce::String(juce::Decibels::gainToDecibels(rms, -200.0), 2) << " dBFS)\n";
    }

    if (nonFinite > 0) return fail(juce::String(nonFinite) + " non-finite samples in the output");
    return 0;
}

} // namespace aytumbo::host
