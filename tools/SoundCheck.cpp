#include "StressRun.h"

#include <iostream>

namespace aytumbo::host
{
namespace
{

// The sound check after a reset: with every parameter at its default and every note off, the
// output falls below kQuietLevel for kQuietSeconds within kMaxSettleSeconds; then a note on each
// lane in turn reaches kAudibleLevel within kProbeSeconds. The lanes' default hits peak at -1 to
// -20 dBFS; hits played earlier with long decays ring on through all-notes-off (the lanes'
// default release holds): a METAL mode may ring with a T60 of up to 60 s, so from full scale it
// falls under the quiet level within 45 s. Quiet lies 15 dB under audible, so a tail can never
// pass for a probe's hit.
constexpr float kQuietLevel = 5.6e-3f; // -45 dBFS
constexpr double kQuietSeconds = 0.01;
constexpr double kMaxSettleSeconds = 60.0;
constexpr float kAudibleLevel = 3.16e-2f; // -30 dBFS
constexpr double kProbeSeconds = 0.1;
constexpr int kProbeNotes[] = {36, 50, 62, 74, 86}; // one note in each lane's range
constexpr const char* kLaneNames[] = {"BODY", "SNARE", "MACHINE", "METAL", "HIHAT"};

juce::String dbfs(float level)
{
    return juce::String(juce::Decibels::gainToDecibels(level, -200.0f), 1);
}

} // namespace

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
    inSoundCheck = true;
    for (int lane = 0; lane < 5; ++lane)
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
    inSoundCheck = false;
    if (ok) ++resetsWithSound;
    std::cout << where << ": " << (ok ? "sound on every lane" : "FAILED") << ", peaks (dBFS):" << peaks
              << std::endl; // flushed: the last line printed before a crash tells where it came
    playHead.setPlaying(wasPlaying);
}

} // namespace aytumbo::host
