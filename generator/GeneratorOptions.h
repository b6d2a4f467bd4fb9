#pragma once

// What the generator pop-up sets before GENERATE: the style, tempo, number of steps, the three
// amounts and which halves run. Owned by the processor; not saved with the project.

#include <cstdint>

namespace aytumbo::seq
{

constexpr int kMinGeneratedSteps = 1;
constexpr int kMaxGeneratedSteps = 32;

struct GeneratorOptions
{
    int32_t style = 0;    // index into styles(); clamped to the table when used
    float tempo = 130.0f; // written into "bpm" by the rhythm half
    int32_t steps = 32;   // steps of every generated lane; clamped to 1..32 when used
    float busy = 0.5f;    // 0..1: how many hits the rhythm gets
    float flying = 0.5f;  // 0..1: how much motion the dots get
    float wild = 0.3f;    // 0..1: how far sounds and patterns stray from the style
    bool sounds = true;   // run the sounds half
    bool rhythm = true;   // run the rhythm half
};

// The options a run uses: steps clamped to 1..32, the amounts to 0..1, and a non-finite number
// replaced by its default (the pop-up writes the fields directly, so nothing else checks them).
GeneratorOptions sanitised(const GeneratorOptions& options);

} // namespace aytumbo::seq
