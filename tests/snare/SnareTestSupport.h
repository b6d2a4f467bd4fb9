#pragma once

// Rendering helpers shared by the SNARE tests.

#include "engine/snare/SnareLane.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace snaretest
{

constexpr double kRate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

struct Event
{
    size_t at;
    aytumbo::SnareHit hit;
    float velocity = 1.0f;
};

// Call lengths of a render: the next length given the samples done so far.
using Splitter = std::function<size_t(size_t done)>;

inline Splitter blocksOf(size_t size)
{
    return [size](size_t) { return size; };
}

// Cycles through irregular lengths.
inline Splitter oddSplits()
{
    static const size_t sizes[] = {1, 7, 100, 333, 2, 513, 31, 1000, 256, 3};
    auto index = std::make_shared<size_t>(0);
    return [index](size_t) { return sizes[(*index)++ % (sizeof(sizes) / sizeof(sizes[0]))]; };
}

// Renders n samples, triggering each event (sorted by `at`) exactly at its sample: the render is
// cut at every event, like the audio callback does at note-ons, and otherwise follows `split`.
inline Stereo play(aytumbo::SnareLane& lane, size_t n, const std::vector<Event>& events,
                   const Splitter& split = blocksOf(512))
{
    Stereo out{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    size_t done = 0, nextEvent = 0;
    while (done < n)
    {
        while (nextEvent < events.size() && events[nextEvent].at <= done)
        {
            lane.trigger(events[nextEvent].hit, events[nextEvent].velocity);
            ++nextEvent;
        }
        size_t m = std::min(split(done), n - done);
        if (nextEvent < events.size()) m = std::min(m, events[nextEvent].at - done);
        lane.render(out.left.data() + done, out.right.data() + done, int(m));
        done += m;
    }
    return out;
}

inline aytumbo::SnareLane preparedLane(const aytumbo::RoomParams& room = {}, double rate = kRate)
{
    aytumbo::SnareLane lane;
    lane.setRoom(room);
    lane.prepare(rate);
    return lane;
}

// Partials only: no noise, no click, no pitch drop, a long ring.
inline aytumbo::SnareHit toneHit(float hz)
{
    aytumbo::SnareHit h;
    h.hz = hz;
    h.body = 1.0f;
    h.bodyDecay = 2.0f;
    h.punch = 0.0f;
    h.snap = 0.0f;
    h.wires = 0.0f;
    h.buzz = 0.0f;
    h.level = 1.0f;
    return h;
}

// Wires noise only.
inline aytumbo::SnareHit wiresHit(float length)
{
    aytumbo::SnareHit h;
    h.body = 0.0f;
    h.snap = 0.0f;
    h.buzz = 0.0f;
    h.wires = 1.0f;
    h.length = length;
    h.level = 1.0f;
    return h;
}

} // namespace snaretest
