#pragma once

// Text forms of a lane's steps and of a recorded motion path, as saved in the project state
// and in kits. Message thread or a host thread.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace aytumbo
{

constexpr int kStepsPerLane = 32;
constexpr int kPathPoints = 64;

// One step's six fields, with the step defaults; mirrors the sequencer's step record field by
// field so the templates below convert either way.
struct StepFields
{
    int on = 0;         // 0, 1
    int corner = 0;     // 0 = the lane's dot, 1..4 = corners A..D
    int pitch = 0;      // semitones, -12..12
    int velocity = 100; // 1..127
    int chance = 100;   // percent, 0..100
    int ratchet = 1;    // hits per step, 1..4
};

using LaneSteps = std::array<StepFields, kStepsPerLane>;

// "on corner pitch velocity chance ratchet" per step, all 32 steps joined by ";".
juce::String writeStepsText(const LaneSteps& steps);

// The 32 steps a text gives. The text is split at ";" (an empty text has no entries, empty
// entries count) and the first 32 entries set steps 0, 1, ...; an entry split at " " with at
// least six fields sets its step, each field read as readIntText and clamped to its range
// (on is "field 0 is not 0"); an entry with fewer fields, and every step the text does not
// reach, keeps the default step.
LaneSteps readStepsText(const juce::String& text);

// The same for any step record with the fields on, corner, pitch, velocity, chance, ratchet
// (the sequencer's Step): steps points at 32 records.
template <typename Step>
juce::String writeStepsText(const Step* steps)
{
    LaneSteps fields;
    for (int i = 0; i < kStepsPerLane; ++i)
    {
        const Step& s = steps[i];
        fields[(size_t)i] = {(int)s.on,       (int)s.corner, (int)s.pitch,
                             (int)s.velocity, (int)s.chance, (int)s.ratchet};
    }
    return writeStepsText(fields);
}

// Sets all 32 records (defaults where the text gives none).
template <typename Step>
void readStepsText(const juce::String& text, Step* steps)
{
    const LaneSteps fields = readStepsText(text);
    for (int i = 0; i < kStepsPerLane; ++i)
    {
        const StepFields& f = fields[(size_t)i];
        Step& s = steps[i];
        s.on = static_cast<decltype(s.on)>(f.on);
        s.corner = static_cast<decltype(s.corner)>(f.corner);
        s.pitch = static_cast<decltype(s.pitch)>(f.pitch);
        s.velocity = static_cast<decltype(s.velocity)>(f.velocity);
        s.chance = static_cast<decltype(s.chance)>(f.chance);
        s.ratchet = static_cast<decltype(s.ratchet)>(f.ratchet);
    }
}

using PathPoints = std::array<juce::Point<float>, kPathPoints>;

// "x y" per point with four decimals ("0.2500 0.7500"), 64 points joined by ";".
juce::String writePathText(const PathPoints& points);

// The recorded path a text gives, or nullopt when the lane has none. The text is split at
// ";" and each entry at " "; an entry of exactly two fields is a point (x and y read as
// JUCE's getFloatValue reads them), any other entry is skipped. Exactly 64 points make a
// path; any other count (63, 65) gives none, and so does a point that is not finite as a
// float. Kept points are clamped to 0..1, the pad's square that every stored path lies in.
std::optional<PathPoints> readPathText(const juce::String& text);

} // namespace aytumbo
