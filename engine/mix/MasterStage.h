#pragma once

// The output's last stage: invalid samples become silence, a 5 Hz DC filter, a 0.89 peak limiter
// with instant attack and a 150 ms release, and a soft clip above 0.8 so nothing leaves above 1.
namespace aytumbo
{

struct MasterStage
{
    double dcState[4] = {0.0, 0.0, 0.0, 0.0}; // previous input L, R; previous output L, R
    float masterGain = 1.0f;                  // current limiter gain

    // Clears the DC filter memory (the limiter gain carries on, as it does across a prepare).
    void reset() noexcept;

    // In place over n samples. right is null for a mono output. Audio thread.
    void process(float* left, float* right, int n, double sampleRate) noexcept;

    // Soft clip of one channel: |x| < 0.8 unchanged, above that 0.8 + 0.2 tanh((|x| - 0.8) / 0.2).
    static void softClip(float* x, int n) noexcept;

    // The filter pole and the release factor, computed again only when the rate changes.
    double coefficientRate = 0.0;
    double dcPole = 0.0;
    float releaseFactor = 0.0f;
};

} // namespace aytumbo
