#pragma once

// The per-sample work of the Reverb, in passes over up to kReverbPass samples: the input through
// the predelay and the four allpass diffusers (four samples at a time through every stage), then
// the delay network, shimmer and output mix. A diffuser stage reads only its own buffer and the
// stage before it, so splitting the work so gives every sample the same arithmetic as running
// the stages sample by sample, without a long chain of dependent steps per sample. Audio thread.

#include "engine/dsp/Dsp.h"

namespace aytumbo
{

constexpr int kReverbPass = 64;

// The predelay and allpass diffusers: buffers, lengths and positions, copied in and out by the
// Reverb around a block.
struct ReverbDiffuser
{
    static constexpr int kStages = 4;
    float* pre = nullptr;
    int preSize = 0, preIndex = 0, preDelay = 0;
    float* stage[kStages] = {};
    int stageLen[kStages] = {}, stageSize[kStages] = {}, stageIndex[kStages] = {};
};

// Sanitises m input samples into xl and xr (xr = xl for mono input: inR null), runs their mono
// sum through the predelay and diffusers and leaves the result in `out`.
void reverbDiffuse(ReverbDiffuser& d, const float* inL, const float* inR, float* xl, float* xr, float* out,
                   int m) noexcept;

// The delay network's block constants and loop state. Line k holds lineSize slots from
// store + k (lineSize + 1) on, followed by a guard slot that repeats slot 0, so that a read
// between the last slot and the first needs no wrap.
struct ReverbNetwork
{
    float* store = nullptr;
    int lineSize = 0;
    int writeIndex = 0;
    bool ramp = false; // lengths and gains glide from lenFrom, gainFrom by lenStep, gainStep over the block
    Float4 damp[2] = {}, mod[2] = {}, lenFrom[2] = {}, lenStep[2] = {}, gainFrom[2] = {}, gainStep[2] = {};
    float dampCoeff = 0.0f;
    float invN = 1.0f; // 1 / block length: the glides run over the whole block
    float wetFrom = 0.0f, wetStep = 0.0f, dryFrom = 1.0f, dryStep = 0.0f;
    float feedShimmer = 0.0f; // 0: no shimmer
    float* shBuf = nullptr;
    int shSize = 0, shIndex = 0;
    float shPhase = 0.0f, shOut = 0.0f, shLp = 0.0f, window = 1.0f, invWindow = 1.0f, shCoeff = 0.0f;
};

// Samples from..from+m-1 of the block: the network fed with `diffused`, the wet output mixed with
// the sanitised dry input xl, xr into outL (and outR unless it is null). Arrays are indexed
// 0..m-1.
void reverbNetwork(ReverbNetwork& net, const float* diffused, const float* xl, const float* xr, float* outL,
                   float* outR, int from, int m) noexcept;

} // namespace aytumbo
