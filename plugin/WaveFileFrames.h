#pragma once

// The MACHINE wave frames cut from a sound file, double-buffered between the message thread and
// the audio thread.
//
// Both buffers (64 frames x 128 samples) are allocated once here and never resized, so a frame
// pointer stays valid for the processor's life. The message thread writes only the buffer that is
// not active and then publishes it with one atomic store of the buffer index and the frame count
// (one word, so the audio thread never pairs a new buffer with an old count).
//
// A voice keeps reading the buffer that was active when its note started. The audio thread
// therefore stamps, on its own clock (seconds of audio rendered), each buffer a note took frames
// from and, at the end of every block, each buffer a voice read in it (after the reads, so the
// message thread that sees the last stamp also sees the last read). The inactive buffer is written only once
// it has been out of use for kQuietSeconds (or was never used); until then new frames wait as pending and
// publishPending, run by the timer, installs them when the buffer is quiet. Captions and saved states show
// the pending frames at once.
//
// Threads: the audio-thread calls are marked; every other call is made on the message thread or a
// host thread with the processor's contentLock held.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace aytumbo
{

class WaveFileFrames
{
public:
    static constexpr int kFrameSamples = 128;
    static constexpr int kMaxFrames = 64;
    static constexpr double kQuietSeconds = 5.0;

    WaveFileFrames();

    // ---- audio thread (no allocation, no lock), once per block in this order
    struct Frames
    {
        const float* data = nullptr; // frame f at data + f * 128
        int count = 0;               // 0: no frames
    };
    // The published frames for this block's notes; stamps their buffer as used.
    Frames beginBlock() noexcept;
    // A sounding voice reads `frames` in this block (called for the voices sounding at the start
    // and at the end of the block); frames that are not ours are ignored.
    void noteReading(const float* frames) noexcept;
    // Moves the audio clock on by the block just rendered, then stamps every buffer read in it.
    void endBlock(double seconds) noexcept;
    // No voice holds any frames (voices were reset while processing was stopped).
    void forgetUse() noexcept;

    // ---- message side (contentLock held)
    // Installs the first min(frameCount, frames held, 64) frames with their file's name, path and
    // base frequency (0: no pitch). Samples that are not finite read 0, others are held within
    // +-8; a pitch that is not finite or below 0 reads 0. Published at once when the inactive buffer is
    // quiet, else kept pending. Nothing happens for no frames. True when the frames were published at once.
    bool install(const float* frames, size_t samplesHeld, int frameCount, const juce::String& name,
                 const juce::String& path, double hz);
    // Forgets the frames (count 0, no name, path or pitch) and drops any pending ones.
    void forget();
    // Publishes pending frames once the inactive buffer is quiet; true when it did.
    bool publishPending();
    bool hasPending() const { return pendingCount > 0; }

    // What the caption, the views and saved states show: the pending frames when there are any,
    // else the published ones.
    int shownCount() const;
    const float* shownFrames() const;
    const juce::String& name() const { return fileName; }
    const juce::String& path() const { return filePath; }
    double hz() const { return baseHz; }

    // The published state: the index of the active buffer and its frame count.
    int active() const noexcept { return int(published.load() & 1); }
    int count() const noexcept { return int(published.load() >> 1); }

private:
    bool quiet(int buffer) const noexcept;
    void publish();

    std::vector<float> buffers[2];
    std::atomic<int32_t> published{0}; // bit 0 the active buffer, bits 1.. the frame count

    // Audio clock and the last time each buffer was used on it; -1 = never used.
    std::atomic<double> clock{0.0};
    std::atomic<double> lastUse[2] = {-1.0, -1.0};
    // Set while the audio thread is between reading `published` and stamping the buffer, so the
    // message thread never takes a buffer whose stamp is still on its way.
    std::atomic<bool> reading{false};
    bool readInBlock[2] = {false, false}; // audio thread only
    static_assert(std::atomic<double>::is_always_lock_free, "the audio thread stamps without locks");

    std::vector<float> pending; // frames waiting for the inactive buffer to go quiet
    int pendingCount = 0;
    juce::String fileName, filePath;
    double baseHz = 0.0;
};

} // namespace aytumbo
