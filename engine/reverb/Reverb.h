#pragma once

// The instrument's one reverberator: predelay, four allpass diffusers, an eight-line feedback
// delay network with a Hadamard mix, slowly modulated line lengths, one-pole damping and an
// optional octave-up "shimmer" fed back into the network. Single precision throughout.
// Used as the SNARE room, the MACHINE space and the send effect of the effects bus.

#include <cstdint>
#include <vector>

namespace aytumbo
{

struct ReverbNetwork;
struct ReverbDiffuser;

// Reverberation time in seconds for a decay setting x in 0..1: 0.3 s .. 20 s, exponential in x.
float reverbTime(float x) noexcept;

// Settings of one Reverb, each 0..1. Out-of-range or non-finite values are clamped (NaN falls back
// to the default) when the unit reads them.
struct ReverbParams
{
    float mix = 0.0f;      // wet share; 0 bypasses the unit
    float size = 0.6f;     // line lengths scale by 1.05 size + 0.35
    float decay = 0.5f;    // reverbTime(decay)
    float tone = 0.6f;     // damping at min(1500 * 12^tone, 0.45 sr) Hz
    float predelay = 0.1f; // predelay * 200 ms
    float shimmer = 0.0f;  // octave-up feedback amount
};

struct Reverb
{
    static constexpr int kLines = 8;
    static constexpr int kAllpasses = 4;

    struct Allpass
    {
        std::vector<float> buf; // apLen + 1 samples
        int index = 0;
    };

    Reverb();

    // Sizes and zeroes every buffer for the rate, takes `target` as `current` without a ramp.
    // Allocates: message thread, before processing starts.
    void prepare(double sampleRate);

    // `current` := `target` with coefficients and gains recomputed; the buffers keep their content.
    void snap() noexcept;

    // Zeroes every buffer, index and filter state.
    void clear() noexcept;

    // In place on n samples; `right` may be null (mono: reads and writes `left` only). Audio thread.
    // Before prepare the signal passes unchanged.
    void process(float* left, float* right, int n) noexcept;

    double sampleRate = 48000.0;
    ReverbParams target;  // written by the owner at any time on the audio thread
    ReverbParams current; // follows target with a 12 ms smoothing, once per block
    bool active = false;  // buffers in use; false while bypassed
    // The eight delay lines, each with a guard slot: see ReverbNetwork (engine/reverb/ReverbPasses.h).
    std::vector<float> lineStore;
    int lineSize = 0;            // slots per line
    int lineWrite = 0;           // write position, shared by every line
    float lineDamp[kLines] = {}; // one-pole damping states
    float lineLen[kLines] = {};  // samples
    float lineGain[kLines] = {}; // feedback gains
    float lfoPhase[kLines] = {}; // cycles
    float prevLen[kLines] = {};
    float prevGain[kLines] = {};
    float wetGain = 0.0f;
    float dryGain = 1.0f;
    Allpass allpass[kAllpasses];
    int32_t apLen[kAllpasses] = {};
    std::vector<float> predelayBuf;
    int predelayIndex = 0;
    std::vector<float> shimmerBuf;
    int shimmerIndex = 0;
    float shimmerPhase = 0.0f; // 0..1
    float dampCoeff = 0.5f;
    float shimmerOut = 0.0f; // last shimmer sample fed back
    float shimmerLp = 0.0f;
    float shimmerGain = 1.0f;

    // True while the shimmer ran in the last block. When it starts again its buffer and filter are
    // cleared first, so audio frozen in them when it stopped is never replayed.
    bool shimmerRunning = false;

    // True when every buffer and filter holds zero: silent input then leaves it so, and the
    // block costs no per-sample work. zeroRun counts the samples since a non-zero value was last
    // written into any buffer (0 while the input is not silent).
    bool stateZero = true;
    int64_t zeroRun = 0;
    float shimmerLpCoeff = 0.0f; // 1 - exp(-2 pi 3500 / sr)

private:
    // Line lengths, gains, damping and shimmer gain from `current`: only when the settings they
    // depend on (decay, size, shimmer, tone) differ from those of the last computation.
    void updateCoefficients() noexcept;
    void computeCoefficients() noexcept;
    float coefficientsFor[4] = {-1.0f, -1.0f, -1.0f, -1.0f}; // decay, size, shimmer, tone; -1: none yet
    int smoothingLength = 0;      // block length the smoothing factor below was computed for
    float smoothingFactor = 0.0f; // 1 - exp(-n / (12 ms sr))
    void clearShimmer() noexcept;

    // The steps of process(), in order; Block holds what one block's steps hand on.
    struct Block;
    void smoothToward(const ReverbParams& tgt, int n) noexcept;
    Block glideBlock() noexcept;
    void loadNetwork(ReverbNetwork& net, const Block& b, int n) noexcept;
    void loadDiffuser(ReverbDiffuser& diff) noexcept;
    static void skipQuiet(ReverbNetwork& net, ReverbDiffuser& diff, int lineSize, int n) noexcept;
    void trackZeros(const ReverbNetwork& net, const ReverbDiffuser& diff, const Block& b, int n) noexcept;
    void storeState(const ReverbNetwork& net, const ReverbDiffuser& diff, int n) noexcept;
};

} // namespace aytumbo
