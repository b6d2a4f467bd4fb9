// The audio callback's order of work and its MIDI walk. Audio thread only: no allocation unless a
// block is longer than any prepared size, no lock.

#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

namespace
{
// Lane of a MIDI note: below 48 BODY, 48..59 SNARE, 60..71 MACHINE, 72..83 METAL, 84 up HIHAT.
int laneOfNote(int note) noexcept
{
    if (note < 48) return kBody;
    if (note < 60) return kSnare;
    if (note < 72) return kMachine;
    if (note < 84) return kMetal;
    return kHihat;
}

void setBit(uint64_t (&bits)[2], int note) noexcept
{
    // note >> 6 picks the word (0 for notes 0..63, 1 for 64..127) and note & 63 the bit in it;
    // note 70 sets bit 6 of bits[1]. The caller masks the note to 0..127, so the word index stays
    // 0 or 1.
    bits[note >> 6] |= uint64_t(1) << (note & 63);
}
void clearBit(uint64_t (&bits)[2], int note) noexcept
{
    bits[note >> 6] &= ~(uint64_t(1) << (note & 63));
}
} // namespace

// Mono lanes give a null right pointer. Any lane that is not BODY, SNARE, MACHINE or METAL gets
// the HIHAT buffer.
AyTumboProcessor::LaneSignal AyTumboProcessor::laneSignal(int lane) noexcept
{
    switch (lane)
    {
    case kBody:
        return {bodyBuffer.data(), nullptr};
    case kSnare:
        return {snareLeft.data(), snareRight.data()};
    case kMachine:
        return {machineLeft.data(), machineRight.data()};
    case kMetal:
        return {metalBuffer.data(), nullptr};
    default:
        return {hatBuffer.data(), nullptr};
    }
}

void AyTumboProcessor::growLaneBuffers(int n)
{
    // Only a block longer than any prepared size gets here: the one allocation the audio thread
    // is allowed.
    for (auto* buffer :
         {&bodyBuffer, &metalBuffer, &machineLeft, &machineRight, &snareLeft, &snareRight, &hatBuffer})
        buffer->resize(size_t(n), 0.0f);
    // resize keeps what the buffers already hold and zero-fills the new tail. bodyBuffer is the
    // one renderBlock checks, so it must grow with the others.
    sampleSlots.growBuffers(n);
}

float AyTumboProcessor::velocityGain(int lane, float velocity) noexcept
{
    // Blends between full gain and the velocity: amount 0 gives 1 for any velocity, amount 1 gives
    // the velocity itself, and amount 0.5 with velocity 0.2 gives 0.5 * 0.2 + 0.5 = 0.6.
    const float amount = paramValue(kLaneIds[lane].velocity);
    return amount * velocity + (1.0f - amount);
}

void AyTumboProcessor::queueNoteEvent(int offset, int lane, int note, bool isOn) noexcept
{
    if (noteCount < kMaxNoteEvents)
    {
        noteEvents[noteCount++] = {offset, lane, note, isOn};
        return;
    }

    // The queue is full: fold the event into its lane's summary, applied at the block's end.
    anyOverflow = true;
    // All-notes-off entries come in with lanes from 10 up. One wipes its lane's folded note bits
    // before marking allOff.
    if (lane >= 10)
    {
        Overflow& o = overflow[lane - 10];
        o = Overflow{};
        o.allOff = true;
        return;
    }
    Overflow& o = overflow[lane];
    const int key = note & 127;
    // A later dropped event for a key overrides an earlier one, so only each note's last state is
    // kept: an on and then an off leave only the off bit set.
    if (isOn)
    {
        setBit(o.on, key);
        clearBit(o.off, key);
    }
    else
    {
        setBit(o.off, key);
        clearBit(o.on, key);
    }
}

void AyTumboProcessor::noteWaveFileReaders() noexcept
{
    // Runs before and after rendering, so waveFile sees every frame buffer read at any point in
    // the block.
    for (const auto& voice : machineLane.voices)
        if (voice.active) waveFile.noteReading(voice.hit.fileFrames);
}

void AyTumboProcessor::renderSegment(int from, int to) noexcept
{
    // An empty or reversed range renders nothing. Each unit writes n samples from `from`, so the
    // segments of the walk fill the block without overlap. BODY is not here: it renders once after
    // the walk.
    if (from >= to) return;
    const int n = to - from;
    metalLane.render(metalBuffer.data() + from, n);
    machineLane.render(machineLeft.data() + from, machineRight.data() + from, n);
    snareLane.render(snareLeft.data() + from, snareRight.data() + from, n);
    hatLane.render(hatBuffer.data() + from, n);
    sampleSlots.render(from, to);
}

void AyTumboProcessor::startNote(int lane, int note, int c, float velocity, int offset) noexcept
{
    const float gain = velocityGain(lane, velocity);
    switch (lane)
    {
    case kBody:
        // BODY renders in one pass after the walk, so its trigger needs the offset. The other
        // lanes were just rendered up to this note, so their next segment starts the voice at it.
        // BODY, SNARE and HIHAT play the lane's sample when startSampleNote accepts the note.
        if (!startSampleNote(lane, note, gain, offset)) bodyLane.trigger(makeBodyHit(note, c), gain, offset);
        break;
    case kSnare:
        if (!startSampleNote(lane, note, gain, offset)) snareLane.trigger(makeSnareHit(note, c), gain);
        break;
    case kMachine:
        machineLane.trigger(makeMachineHit(note, c), gain);
        break;
    case kMetal:
        metalLane.trigger(makeMetalHit(note, c), gain);
        break;
    case kHihat:
        if (!startSampleNote(lane, note, gain, offset))
            hatLane.trigger(makeHatHit(note, c), gain, paramValue("h_choke"));
        break;
    default:
        break;
    }
}

void AyTumboProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    voiceHolds.beginBlock(); // from here on a retired object may be picked up until the block ends
    renderBlock(buffer, midi);
    // The holds are published after rendering, so they match the voices as this block left them,
    // before endBlock closes the window.
    publishVoiceHolds();
    voiceHolds.endBlock();
}

void AyTumboProcessor::publishVoiceHolds() noexcept
{
    static_assert(kSampleSlots * SamplePlayer::kVoices + MetalLane::kVoices <= VoiceHolds::kSlots,
                  "every voice that reads a retirable object has a hold");
    // Slots go player by player and voice by voice, then the METAL voices. An idle METAL voice
    // publishes null, so its old sound is no longer held.
    int slot = 0;
    for (int player = 0; player < kSampleSlots; ++player)
        for (int voice = 0; voice < SamplePlayer::kVoices; ++voice)
            voiceHolds.hold(slot++, sampleSlots.heldSample(player, voice));
    for (const MetalVoice& voice : metalLane.voices)
        voiceHolds.hold(slot++, voice.active ? voice.hit.through : nullptr);
}

void AyTumboProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    runTransport(midi, n);
    // With the last argument true, notes played on the on-screen keyboard are merged into midi, so
    // the walk below sees them like host notes.
    keyboardState.processNextMidiBuffer(midi, 0, n, true);

    // The output is cleared before the early return, so a block with no channels or no samples
    // ends silent.
    buffer.clear();
    if (channels == 0 || n <= 0) return;
    float* outLeft = buffer.getWritePointer(0);
    // A mono output aliases right to left. `stereo` lets later stages get null rather than that
    // alias.
    float* outRight = channels >= 2 ? buffer.getWritePointer(1) : outLeft;
    const bool stereo = channels >= 2;

    if (bodyBuffer.size() < size_t(n)) growLaneBuffers(n);
    blockWave = waveFile.beginBlock();
    noteWaveFileReaders();
    // bodyBuffer is left out here: it is zeroed just before BODY renders after the walk.
    for (auto* lane : {&hatBuffer, &metalBuffer, &machineLeft, &machineRight, &snareLeft, &snareRight})
        std::fill_n(lane->data(), n, 0.0f);
    sampleSlots.clearBuffers(n);
    noteCount = 0;

    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const ParamRef* const* p = laneEnvParams[lane];
        // The envelope settings are read once per block, so a change takes effect at the next
        // block.
        laneEnvelopes[lane].setParameters({p[0]->get(), p[1]->get(), p[2]->get(), p[3]->get()});
    }

    metalYours.beginBlock(); // the block's Yours material

    machineLane.setBlockSettings(paramValue("m_crush"), paramValue("space"), paramValue("space_size"),
                                 paramValue("space_decay"), paramValue("shimmer"));
    snareLane.setRoom({paramValue("s_room"), paramValue("s_room_size"), paramValue("s_gate")});

    // The MIDI walk: every lane renders up to a note-on's sample before its voice starts there.
    int rendered = 0;
    for (const auto metadata : midi)
    {
        const auto msg = metadata.getMessage();
        // Clamped to 0..n, so an event stamped outside the block lands at its start or end.
        const int pos = juce::jlimit(0, n, metadata.samplePosition);
        if (msg.isNoteOn())
        {
            const int lane = laneOfNote(msg.getNoteNumber());
            queueNoteEvent(pos, lane, msg.getNoteNumber(), true);
            // Notes at 100 and 300 render 0..100, start, render 100..300, start, and the final
            // call renders 300..n.
            if (rendered < pos) renderSegment(rendered, pos);
            // max stops `rendered` from moving back when an event's position is earlier than the
            // last one.
            rendered = std::max(rendered, pos);
            // MIDI channels 1..16 become the corner selectors 0..15.
            startNote(lane, msg.getNoteNumber(), msg.getChannel() - 1, msg.getFloatVelocity(), pos);
        }
        else if (msg.isNoteOff())
        {
            queueNoteEvent(pos, laneOfNote(msg.getNoteNumber()), msg.getNoteNumber(), false);
        }
        else if (msg.isAllNotesOff() || msg.isAllSoundOff())
        {
            for (int lane = 0; lane < kNumLanes; ++lane)
                queueNoteEvent(pos, kAllNotesOffLane + lane, 0, false);
        }
    }
    renderSegment(rendered, n);
    noteWaveFileReaders();
    // The block's length in seconds: 512 samples at 48000 Hz is about 0.0107 s.
    waveFile.endBlock(double(n) / sampleRate);

    bodyLane.setGrowl({paramValue("growl"), paramValue("growl_type"), paramValue("growl_cut"),
                       paramValue("growl_reso"), paramValue("growl_hold")});
    std::fill_n(bodyBuffer.data(), n, 0.0f);
    // The growl settings just set apply to the whole block. Sample slot 0's buffer is passed in
    // for BODY to use.
    bodyLane.render(bodyBuffer.data(), n, sampleSlots.buffer(0));
    addSamplePlayers(n);

    // The order matters: envelopes first, then the guard and limiter on each lane, then mute/solo,
    // then the mix into the output.
    applyLaneEnvelopes(n);
    guardLanes(n);
    limitLanes(n);
    applyMuteSolo(n);
    mixLanes(outLeft, stereo ? outRight : nullptr, n);

    masterGrind.setTargets(paramValue("grind"), paramValue("grind_tone"));
    if (stereo) masterGrind.process(outLeft, outRight, n); // a mono output skips GRIND

    runEffects(outLeft, stereo ? outRight : nullptr, n);

    master.process(outLeft, stereo ? outRight : nullptr, n, sampleRate);
    // Soft clipping runs last, on every output channel after the master stage.
    for (int ch = 0; ch < channels; ++ch) MasterStage::softClip(buffer.getWritePointer(ch), n);
}
