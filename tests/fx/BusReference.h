#pragma once

// The send-effects bus written out plainly, for checking FxBus (whose level checks run four
// samples at a time) against it: per effect, the send's peak decides whether it runs, an output
// that reaches 30 or is not finite resets the effect and is dropped, the returns are mixed with
// their glides, and non-finite returns reset the whole bus. The effects themselves are the
// engine's units (each checked against its own reference elsewhere). Settings are taken as given.

#include "engine/fx/Chorus.h"
#include "engine/fx/DelayLine.h"
#include "engine/fx/FxParams.h"
#include "engine/fx/TapeEcho.h"
#include "engine/reverb/Reverb.h"

#include <vector>

namespace busref
{

struct BusReference
{
    void prepare(double rate, int maxBlock, const aytumbo::FxParams& settings);
    void setParams(const aytumbo::FxParams& settings);
    void process(float* const sendsL[4], float* const sendsR[4], float* outL, float* outR, int n);

    int holdSamples = 0;

private:
    void applySettings();
    int holdFor(int effect) const;
    void resetEffect(int effect);
    void runEffect(int effect, float* inL, float* inR, int n);

    aytumbo::FxParams params;
    double sampleRate = 48000.0;
    aytumbo::Chorus chorus;
    aytumbo::DelayLine delayLeft, delayRight;
    aytumbo::Reverb reverb;
    aytumbo::TapeEcho tape;
    std::vector<float> tapeLeft, tapeRight, returnLeft, returnRight;
    int silentSamples[4] = {};
    float returnLevel[4] = {};
    float returnCoef = 0.0f;
};

} // namespace busref
