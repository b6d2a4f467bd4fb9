#pragma once

// The BODY drum engine: four DrumVoices that play DrumHits arriving through a fixed-size message
// queue, each starting on its exact sample of the lane clock. A newer hit always chokes the
// ringing ones (4 ms fade). Built on the message thread or in prepare (it allocates nothing
// afterwards); render runs on the audio thread.

#include "engine/body/DrumHit.h"
#include "engine/body/DrumVoice.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace aytumbo
{

class DrumEngine
{
public:
    static constexpr int kVoiceCount = 4;
    static constexpr int kQueueSize = 256;   // ring slots; at most 255 messages wait
    static constexpr int kPendingSize = 256; // notes waiting for their time

    // random returns a uniform value in 0..1 (the noise seed of each hit); called on the audio
    // thread from render.
    DrumEngine(double sampleRate, std::function<double()> random);

    DrumEngine(const DrumEngine&) = delete;
    DrumEngine& operator=(const DrumEngine&) = delete;

    // Queues a note or a kill; a full queue drops the message. Any thread: writers serialise on
    // queueLock (the only lock on the audio path, never contended when only the audio thread
    // posts), and the slot is published to render with a release store of writeIndex.
    void post(const DrumMessage& message) noexcept;

    // Adds n samples into out. blockTime is the lane-clock time (s) of out[0]. Audio thread.
    void render(float* out, int n, double blockTime) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    // Read-only views for inspection on the audio thread (or after it stopped); index 0..3.
    const DrumVoice& voice(int index) const noexcept { return voices[index]; }
    int pendingNotes() const noexcept { return pendingCount; }

private:
    void drainQueue() noexcept;
    void insertPending(const DrumMessage& note) noexcept;
    void startNote(const DrumHit& hit) noexcept;
    int samplePosition(double time, double blockTime, int n) const noexcept;

    double sampleRate;
    std::function<double()> random;
    DrumVoice voices[kVoiceCount];
    DrumMessage pending[kPendingSize];
    int pendingCount = 0;
    DrumMessage ring[kQueueSize];
    std::atomic<int> writeIndex{0}; // written by posters under queueLock, read by render
    std::atomic<int> readIndex{0};  // written by render, read by posters
    std::mutex queueLock;
};

} // namespace aytumbo
