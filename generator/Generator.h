#pragma once

// One run of GENERATE: draws a new kit within a style from one seeded random source and writes it
// through a KitWriter. The SOUNDS half (GeneratedSounds.cpp) draws corner sounds, knobs, sends,
// effects and GRIND; the RHYTHM half (GeneratedRhythm.cpp) draws tempo, swing, patterns, dots and
// motion. Every draw happens in a fixed order, so the same seed, options and starting state give
// the same kit. Message thread; alive only during one call.

#include "generator/GeneratorOptions.h"
#include "generator/GeneratorRandom.h"
#include "generator/KitWriter.h"
#include "generator/Styles.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace aytumbo::seq
{

class Generator
{
public:
    // `options` is sanitised here; the style is taken at its clamped index.
    Generator(KitWriter& writer, const GeneratorOptions& options, uint32_t seed);

    // Runs the halves the options ask for, in order: sounds, then rhythm.
    void run();

    // ---- the halves
    void generateSounds();
    void generateRhythm();

    // ---- setting functions: a miss adds a problem and the run goes on. They return the run.
    Generator& setParamValue(const juce::String& id, float value);
    Generator& setChoiceByName(const juce::String& id, const juce::String& text);
    // prefix + "mat_a" .. "mat_d" set by name, in this order; each miss is its own problem.
    Generator& setCornersByName(const juce::String& prefix, const juce::String& a, const juce::String& b,
                                const juce::String& c, const juce::String& d);

    // Four corner names: a shuffled copy of the style's list, each corner replaced with chance
    // 0.35 x wild by any name of the lane's whole list.
    std::vector<juce::String> pickCorners(const std::vector<const char*>& styleList,
                                          const std::vector<const char*>& laneNames);

    // ---- rhythm pieces
    // A text of `steps` characters from the style's variants, varied by busy and wild.
    std::string mutatePattern(const std::vector<const char*>& variants, int lane);
    // Parses a pattern text and writes it into a lane with pitches given to its on-steps.
    void applyPatternText(int lane, const std::string& text, int rate, const std::vector<int>& pitches);
    // A Euclidean lane of the style's rate whose number of hits follows busy and `density`.
    void euclidLane(int lane, float density);

    // ---- draws of the run's one random source
    float uniform(float a, float b) { return random.uniform(a, b); }
    int randomIndex(int n) { return random.randomIndex(n); }
    float unit() { return random.unit(); }
    bool chance(float p) { return random.chance(p); }

    int problemCount = 0;
    juce::StringArray problems;
    const GeneratorOptions options; // sanitised copy: steps 1..32, amounts 0..1
    const Style* const style;

private:
    void addProblem(const juce::String& text);
    void soundsBody();
    void soundsSnare();
    void soundsMachine();
    void soundsMetal();
    void soundsHihat();
    void soundsSends();
    void soundsEffects();
    void setLaneSends(int lane, float chorus, float tape, float delay, float reverb);
    void rhythmDots(int lane);
    // One written character of a cycle, kept, dropped, added, varied or filled by the amounts.
    char mutateStep(char ch, int i, int lane);

    KitWriter& writer;
    GeneratorRandom random;
};

} // namespace aytumbo::seq
