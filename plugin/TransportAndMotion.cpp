// The block's transport (host play head or internal clock), the sequencer's notes and the motion
// of the dots. runTransport and updateMotion run on the audio thread; the path and dot accessors
// on the message thread.

#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

void AyTumboProcessor::runTransport(juce::MidiBuffer& midi, int n) noexcept
{
    seq::TransportInputs in;
    in.host = seq::readHostPosition(getPlayHead());
    in.clockRunning = clockRunning.load();
    in.sampleRate = sampleRate;
    in.bpm = paramValue("bpm");
    in.swing = paramValue("swing");
    in.gate = paramValue("gate");

    sequencerMidi.clear();
    const auto block = seq::runTransport(transport, in, pattern, patternLock, audioPattern, sequencerMidi, n);
    updateMotion(block.beat);
    playing.store(block.playing);
    for (int lane = 0; lane < kNumLanes; ++lane) currentSteps[lane].store(block.currentSteps[lane]);

    // The sequencer's notes follow the host's at the same sample (MidiBuffer keeps insertion
    // order among equal times); the editor's keyboard notes are merged after both.
    if (!sequencerMidi.isEmpty()) midi.addEvents(sequencerMidi, 0, n, 0);
}

void AyTumboProcessor::updateMotion(double beats) noexcept
{
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const ParamRef* const* p = laneMotionParams[lane];
        const seq::MotionKnobs knobs{p[0]->get(), p[1]->get(), p[2]->get(), p[3]->get(), p[4]->get()};
        const auto dot =
            seq::moveDot(lane, knobs, beats, pathRecorded[lane].load() ? &motionPaths[lane] : nullptr);
        dotX[lane] = dot.x;
        dotY[lane] = dot.y;
        publishedDotX[lane].store(dot.x);
        publishedDotY[lane].store(dot.y);
        motionActive[lane].store(dot.active);
    }
}

bool AyTumboProcessor::laneDot(int lane, float& x, float& y) const
{
    lane = juce::jlimit(0, kNumLanes - 1, lane);
    x = publishedDotX[lane].load();
    y = publishedDotY[lane].load();
    return motionActive[lane].load();
}

void AyTumboProcessor::setMotionPath(int lane, const std::vector<juce::Point<float>>& points)
{
    if (!isLane(lane)) return;
    seq::MotionPath path;
    if (!seq::resampleGesture(points, path)) return;

    motionPaths[lane].store(path);
    pathRecorded[lane].store(true); // only once every point is in place

    const LaneIds& ids = kLaneIds[lane];
    setParam(ids.motion, float(seq::kMotionRecorded));
    if (auto* depth = parameters.getParameter(ids.motionDepth); depth != nullptr && depth->getValue() < 0.99f)
        setParam(ids.motionDepth, 1.0f);
}

std::vector<juce::Point<float>> AyTumboProcessor::motionPath(int lane) const
{
    std::vector<juce::Point<float>> points;
    if (!isLane(lane) || !pathRecorded[lane].load()) return points;
    points.reserve(seq::kPathPoints);
    for (const auto& p : motionPaths[lane].load()) points.emplace_back(p.x, p.y);
    return points;
}
