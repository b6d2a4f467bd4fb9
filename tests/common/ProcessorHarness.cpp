/*
 * Drives the processor the way a host does. The constructor prepares it once, and playHost hands
 * it a play head whose position is worked out from a sample count. render and renderMono advance
 * that count after each block and slice the note list into one MIDI buffer per block, at offsets
 * from that block's start. stopHost only clears the playing flag, so the count keeps running. Only
 * playHost resets it to zero.
 */
#include "common/ProcessorHarness.h"

#include <algorithm>

namespace testproc
{

ProcessorHarness::ProcessorHarness(double rate, int block)
    : sampleRate(rate), blockSize(block), proc(std::make_unique<AyTumboProcessor>())
{
    // Stores the rate and block size on the processor before prepareToPlay, as a host does, so
    // both calls agree.
    proc->setRateAndBufferSizeDetails(rate, block);
    proc->prepareToPlay(rate, block);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ProcessorHarness::PlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying(playing);
    info.setBpm(bpm);
    // The beat advances with the rendered samples. For example, 24000 samples at 120 bpm and 48000
    // Hz give 24000 × 120 / 60 / 48000 = 1 beat past startBeat.
    info.setPpqPosition(startBeat + double(samples) * bpm / 60.0 / rate);
    info.setTimeInSamples(samples);
    // A default-constructed time signature, which is JUCE's 4/4.
    info.setTimeSignature(juce::AudioPlayHead::TimeSignature{});
    return info;
}

void ProcessorHarness::playHost(double bpm, double startBeat)
{
    playHead.playing = true;
    playHead.bpm = bpm;
    playHead.startBeat = startBeat;
    playHead.rate = sampleRate;
    // Restarting the count makes the first block after playHost report exactly startBeat.
    playHead.samples = 0;
    proc->setPlayHead(&playHead);
}

void ProcessorHarness::stopHost()
{
    playHead.playing = false;
}

void ProcessorHarness::set(const char* id, float realValue)
{
    auto* p = proc->getParameterTree().getParameter(id);
    jassert(p != nullptr);
    p->setValueNotifyingHost(p->convertTo0to1(realValue));
}

namespace
{
void addNotes(juce::MidiBuffer& midi, const std::vector<Note>& notes, long from, long to)
{
    for (const auto& n : notes)
        if (n.sample >= from && n.sample < to)
        {
            const auto msg = n.on ? juce::MidiMessage::noteOn(n.channel, n.note, juce::uint8(n.velocity))
                                  : juce::MidiMessage::noteOff(n.channel, n.note);
            // Notes are taken over the half-open range [from, to), so a note on a block boundary
            // lands once, at offset 0 of the later block.
            midi.addEvent(msg, int(n.sample - from));
        }
}
} // namespace

Render ProcessorHarness::render(long samples, const std::vector<Note>& notes, std::vector<int> blockSizes)
{
    // No sizes given means fixed blocks of blockSize.
    if (blockSizes.empty()) blockSizes.push_back(blockSize);
    Render out;
    out.left.reserve(size_t(samples));
    out.right.reserve(size_t(samples));
    long pos = 0;
    size_t which = 0;
    while (pos < samples)
    {
        // Sizes are used in turn and the last block is cut to what remains. For example, 1000
        // samples with sizes {300, 128} give blocks of 300, 128, 300, 128 and 144.
        const int n = int(std::min<long>(blockSizes[which++ % blockSizes.size()], samples - pos));
        juce::AudioBuffer<float> buffer(2, n);
        juce::MidiBuffer midi;
        addNotes(midi, notes, pos, pos + n);
        proc->processBlock(buffer, midi);
        // Advanced after the block, so the next getPosition reports the start of the following
        // block.
        playHead.samples += n;
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
        pos += n;
    }
    return out;
}

std::vector<float> ProcessorHarness::renderMono(long samples, const std::vector<Note>& notes)
{
    std::vector<float> out;
    long pos = 0;
    while (pos < samples)
    {
        const int n = int(std::min<long>(blockSize, samples - pos));
        juce::AudioBuffer<float> buffer(1, n);
        juce::MidiBuffer midi;
        addNotes(midi, notes, pos, pos + n);
        proc->processBlock(buffer, midi);
        playHead.samples += n;
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        pos += n;
    }
    return out;
}

} // namespace testproc
