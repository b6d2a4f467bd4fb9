/*
 * Carries out one generate run: the constructor fixes sanitised options, the clamped style and a
 * seeded random source; run calls the sounds half and then the rhythm half. The setters forward
 * each write to the KitWriter and record a refused write as a problem rather than stopping the
 * run.
 */
#include "generator/Generator.h"

namespace aytumbo::seq
{

// Only styleAt clamps the style index, so an index of 99 selects the last style.
Generator::Generator(KitWriter& kitWriter, const GeneratorOptions& runOptions, uint32_t seed)
    : options(sanitised(runOptions)), style(&styleAt(runOptions.style)), writer(kitWriter), random(seed)
{
}

void Generator::run()
{
    // Both halves draw from one source, so with sounds off the rhythm draws start at the seed's
    // first output.
    if (options.sounds) generateSounds();
    if (options.rhythm) generateRhythm();
}

void Generator::addProblem(const juce::String& text)
{
    ++problemCount;
    problems.add(text);
}

Generator& Generator::setParamValue(const juce::String& id, float value)
{
    if (!writer.setParamValue(id, value)) addProblem(id);
    return *this;
}

Generator& Generator::setChoiceByName(const juce::String& id, const juce::String& text)
{
    if (!writer.setChoiceByName(id, text)) addProblem(id + " = " + text);
    return *this;
}

Generator& Generator::setCornersByName(const juce::String& prefix, const juce::String& a,
                                       const juce::String& b, const juce::String& c, const juce::String& d)
{
    // Each call runs even after an earlier miss, so all four corners are always tried.
    return setChoiceByName(prefix + "mat_a", a)
        .setChoiceByName(prefix + "mat_b", b)
        .setChoiceByName(prefix + "mat_c", c)
        .setChoiceByName(prefix + "mat_d", d);
}

std::vector<juce::String> Generator::pickCorners(const std::vector<const char*>& styleList,
                                                 const std::vector<const char*>& laneNames)
{
    // A copy is shuffled so the shared style table stays unchanged.
    std::vector<const char*> shuffled = styleList;
    random.shuffle(shuffled);
    std::vector<juce::String> names;
    for (size_t k = 0; k < 4; ++k)
    {
        // The unit draw comes first; the index is drawn only when the corner strays.
        if (chance(0.35f * options.wild) && !laneNames.empty())
            names.push_back(laneNames[size_t(randomIndex(int(laneNames.size())))]);
        else if (!shuffled.empty())
            names.push_back(shuffled[k % shuffled.size()]);
        else
            names.push_back({});
    }
    return names;
}

} // namespace aytumbo::seq
