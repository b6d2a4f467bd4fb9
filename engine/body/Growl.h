#pragma once

// The BODY lane's growl: a feedback distortion (Raw or Fat) through a resonant low-pass and the
// oversampled Shaper, whose feedback is held open for a while after every BODY note (the hold).
// Fed in chunks by BodyLane; audio thread only, except prepare.

#include "engine/dsp/Dsp.h"
#include "engine/mix/Shaper.h"

namespace aytumbo
{

// The parameter values the growl reads, named after their parameters; written every block.
struct GrowlKnobs
{
    float growl = 0.0f;        // amount 0..1, 0 = off
    float growl_type = 0.0f;   // choice: 0 Raw, 1 Fat
    float growl_cut = 2500.0f; // low-pass Hz
    float growl_reso = 0.3f;   // 0..1
    float growl_hold = 0.5f;   // hold knob 0..1: the feedback stays open (5 hold + 1) x the note's time
};

class Growl
{
public:
    static constexpr int kMaxHolds = 256; // hold re-openings waiting in one block

    Growl() { prepare(48000.0); }

    // Sets the rate's coefficients and clears every state, the smoothing and the waiting holds.
    void prepare(double sampleRate) noexcept;

    void setKnobs(const GrowlKnobs& knobs) noexcept;

    // Re-opens the hold at sample `offset` of the current block (later blocks when offset is past
    // its end) with a hold time derived from `seconds`. Each note keeps its own offset and time, so
    // the sound does not depend on how many notes share a block. Beyond kMaxHolds waiting
    // re-openings the newest is dropped.
    void addHold(int offset, double seconds) noexcept;

    // Call once per block before its chunks: reads the target and initialises the smoothing.
    void beginBlock() noexcept;

    // Adds m samples of the growl's output for `in` into `out`; i0 is the chunk's offset in the block.
    void processChunk(const float* in, float* out, int m, int i0) noexcept;

    // Call once per block after its chunks: re-openings past the block move to the next one.
    void endBlock(int n) noexcept;

    // Clears every signal state (filter, DC blocker, Fat low-pass, feedback, hold, Shaper memory).
    void reset() noexcept;

    // Forgets the re-openings not yet reached (their notes were killed).
    void clearHolds() noexcept { holdCount = 0; }

private:
    struct Hold
    {
        int offset;
        double seconds;
    };

    double growlSample(double x) noexcept;
    void updateHoldCoeff() noexcept;

    double sampleRate = 48000.0;
    // Knobs.
    float growlAmount = 0.0f;
    bool fat = false;
    float growlCut = 2500.0f;
    float growlReso = 0.3f;
    float growlHold = 0.5f;
    // Signal state.
    Shaper shaper;
    Svf lowPass;            // s1, s2; g cached for cutCache, k set per sample
    double cutCache = -1.0; // frequency g was computed for, -1 = none
    DcBlocker dc;           // on the feedback path
    double dcPole = 0.0;
    OnePoleLowPass fatLp;
    double fatCoeff = 0.0;
    double lastOut = 0.0; // previous shaped sample, the feedback source
    double holdEnv = 0.0, holdCoeff = 0.0;
    double holdTime = 0.5; // s, time of the latest re-opening
    Hold holds[kMaxHolds];
    int holdCount = 0; // sorted by offset
    int holdNext = 0;  // first not yet reached in this block
    // Smoothing.
    double target = 0.0;
    double on = 0.0;
    double amount = 0.0;      // smoothed amount
    double mix = 0.0;         // wet share, ramped
    double amountCoeff = 0.0; // 5 ms smoothing
    double mixStep = 0.0;     // 10 ms ramp
    bool started = false;
};

} // namespace aytumbo
