/*
 * Writes and reads a material's twelve modes and its two base values as XML attributes, under
 * names built once into a static table. Writing sets all 38 attributes from the arrays. Reading
 * replaces a field only when its attribute is present and reads as a finite float, and it returns
 * how many present attributes were refused.
 */
#include "library/state/MaterialXml.h"

#include "library/state/NumberText.h"

#include <array>
#include <cmath>

namespace aytumbo
{

namespace
{
// "r0", "l0", "a0", "r1" .. "a11": index 3 * mode + (0 ratio, 1 decay multiplier, 2 amplitude).
const std::array<juce::Identifier, 3 * kMaterialModes>& modeNames()
{
    // Filled by the lambda on first use; a function-local static is initialised only once, even
    // when several threads reach it.
    static const std::array<juce::Identifier, 3 * kMaterialModes> names = []
    {
        std::array<juce::Identifier, 3 * kMaterialModes> n;
        for (int i = 0; i < kMaterialModes; ++i)
        {
            // Mode 2's names land at indices 6, 7 and 8: "r2", "l2", "a2".
            n[(size_t)(3 * i)] = juce::Identifier("r" + juce::String(i));
            n[(size_t)(3 * i + 1)] = juce::Identifier("l" + juce::String(i));
            n[(size_t)(3 * i + 2)] = juce::Identifier("a" + juce::String(i));
        }
        return n;
    }();
    return names;
}

const juce::Identifier& baseHzName()
{
    static const juce::Identifier name("base_hz");
    return name;
}

const juce::Identifier& baseDecayName()
{
    static const juce::Identifier name("base_decay");
    return name;
}

// Replaces value with the attribute when it is present and finite as a float; returns 1 when
// a present value was refused.
int readField(const juce::XmlElement& element, const juce::Identifier& name, float& value)
{
    if (!element.hasAttribute(name)) return 0;
    // The finiteness check is made on the float, the type the field stores.
    const auto v = static_cast<float>(readDoubleText(element.getStringAttribute(name)));
    if (!std::isfinite(v)) return 1;
    value = v;
    return 0;
}
} // namespace

void writeMaterialAttributes(juce::XmlElement& element, const float* ratio, const float* decayMul,
                             const float* amp, float baseHz, float baseDecay)
{
    const auto& names = modeNames();
    for (int i = 0; i < kMaterialModes; ++i)
    {
        element.setAttribute(names[(size_t)(3 * i)], static_cast<double>(ratio[i]));
        element.setAttribute(names[(size_t)(3 * i + 1)], static_cast<double>(decayMul[i]));
        element.setAttribute(names[(size_t)(3 * i + 2)], static_cast<double>(amp[i]));
    }
    element.setAttribute(baseHzName(), static_cast<double>(baseHz));
    element.setAttribute(baseDecayName(), static_cast<double>(baseDecay));
}

int readMaterialAttributes(const juce::XmlElement& element, float* ratio, float* decayMul, float* amp,
                           float& baseHz, float& baseDecay)
{
    const auto& names = modeNames();
    // A sum of readField's 0s and 1s, so it is at most 38.
    int refused = 0;
    for (int i = 0; i < kMaterialModes; ++i)
    {
        refused += readField(element, names[(size_t)(3 * i)], ratio[i]);
        refused += readField(element, names[(size_t)(3 * i + 1)], decayMul[i]);
        refused += readField(element, names[(size_t)(3 * i + 2)], amp[i]);
    }
    // The base fields start at 0, not at the caller's values, so a missing "base_hz" or
    // "base_decay" reads as 0, while a missing mode attribute keeps the value already there.
    baseHz = 0.0f;
    baseDecay = 0.0f;
    refused += readField(element, baseHzName(), baseHz);
    refused += readField(element, baseDecayName(), baseDecay);
    return refused;
}

} // namespace aytumbo
