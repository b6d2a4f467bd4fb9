#pragma once

// The attributes of a METAL material on an XML element: "r0", "l0", "a0" .. "r11", "l11",
// "a11" (ratio, decay multiplier, amplitude of each mode, interleaved mode by mode), then
// "base_hz" and "base_decay", each the number text of the float. Message thread.

#include <juce_core/juce_core.h>

#include <iterator>

namespace aytumbo
{

constexpr int kMaterialModes = 12;

// Writes the 38 attributes. Each array holds kMaterialModes floats.
void writeMaterialAttributes(juce::XmlElement& element, const float* ratio, const float* decayMul,
                             const float* amp, float baseHz, float baseDecay);

// Reads the attributes onto the arrays: a missing mode attribute keeps the value already
// there (the caller starts from the built-in Bar material), missing "base_hz" and
// "base_decay" give 0. Nothing is clamped. A value that is not finite as a float is not
// taken either: the field keeps its start value (0 for the two base fields) and is counted.
// Returns that count, 0 for a clean read.
int readMaterialAttributes(const juce::XmlElement& element, float* ratio, float* decayMul, float* amp,
                           float& baseHz, float& baseDecay);

// For any material record with the fields ratio, decayMul, amp (12 floats each, C arrays or
// std::array) and baseHz, baseDecay (the METAL voice's MetalMaterial).
template <typename Material>
void writeMaterialXml(juce::XmlElement& element, const Material& m)
{
    writeMaterialAttributes(element, std::data(m.ratio), std::data(m.decayMul), std::data(m.amp), m.baseHz,
                            m.baseDecay);
}

// Reads onto m, which the caller has set to the Bar material; returns the number of
// non-finite values refused (see readMaterialAttributes).
template <typename Material>
int readMaterialXml(const juce::XmlElement& element, Material& m)
{
    static_assert(sizeof(m.ratio) == kMaterialModes * sizeof(float), "a material has 12 float modes");
    return readMaterialAttributes(element, std::data(m.ratio), std::data(m.decayMul), std::data(m.amp),
                                  m.baseHz, m.baseDecay);
}

} // namespace aytumbo
