// STAND-IN, to be replaced by the lane presets' Init (initLane, with laneOfParam and the lane
// undo history) when that lands: this one does not push the lane's undo snapshot and does not
// clear METAL's material history, which do not exist in this build yet.

#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

namespace
{
// The lane a parameter belongs to, -1 for the global ones (mute, solo, sends, transport, GRIND
// and the send effects).
int laneOfParamStandIn(const juce::String& id)
{
    if (id.endsWith("mute") || id.endsWith("solo") || id.contains("send_")) return -1;
    for (const char* global : {"bpm", "swing", "gate", "grind", "grind_tone"})
        if (id == global) return -1;
    for (const char* effect : {"chorus_", "tape_", "delay_", "reverb_"})
        if (id.startsWith(effect)) return -1;
    if (id.startsWith("b_") || id.startsWith("growl")) return 0;
    if (id.startsWith("s_")) return 1;
    if (id.startsWith("m_") || id.startsWith("space") || id == "shimmer") return 2;
    if (id.startsWith("h_")) return 4;
    return 3;
}
} // namespace

void AyTumboProcessor::initLane(int lane)
{
    if (lane < 0 || lane >= kNumLanes) return;
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (ranged == nullptr || laneOfParamStandIn(ranged->paramID) != lane) continue;
        setParam(ranged->paramID, ranged->convertFrom0to1(ranged->getDefaultValue()));
    }
    pathRecorded[lane].store(false);
    if (lane == 3) refreshYours();
    {
        const juce::ScopedLock lock(contentLock);
        lanePresetNames[lane] = "Init";
    }
    notifyEditor();
}
