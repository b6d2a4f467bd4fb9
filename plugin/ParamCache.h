#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

// A parameter's raw (real, not normalised) value as the sound code reads it. A host can push any
// float through automation, NaN included; reads always come back finite and inside the range.
struct ParamRef
{
    std::atomic<float>* raw = nullptr;
    float defaultValue = 0.0f;
    float minValue = 0.0f;
    float maxValue = 0.0f;

    float get() const noexcept
    {
        const float v = raw->load(std::memory_order_relaxed);
        if (!(v >= minValue)) return v != v ? defaultValue : minValue; // NaN -> default, below -> min
        return v > maxValue ? maxValue : v;
    }
};

// Lock-free lookup of parameter values by identifier, for the audio thread and the message
// thread alike. Keyed by the address of the identifier's characters, so callers pass literals
// (or the LaneIds tables) that live as long as the processor. 512 open-addressing slots; a slot
// is claimed once by compare-and-swap of its key and never changes afterwards.
class ParamCache
{
public:
    // Builds the range table of every parameter of the tree. Message thread, at construction.
    explicit ParamCache(juce::AudioProcessorValueTreeState& tree);

    // The parameter's current raw value; 0 (and an assertion in debug builds) for an identifier
    // that names no parameter. No allocation and no lock once the identifier has a slot.
    float value(const char* id) noexcept;

    // The range-checked handle of a parameter, for readers that keep it (nullptr when unknown).
    // Never allocates: the audio thread meets some identifiers for the first time mid-play.
    const ParamRef* ref(const char* id) noexcept;

    // Diagnostics: how many slots hold this identifier's address (0 or 1 when all is well).
    int slotsHolding(const char* id) const noexcept;

    static constexpr int kSlots = 512;

private:
    const ParamRef* lookUp(const char* id) const;

    struct Slot
    {
        std::atomic<const char*> key{nullptr};
        std::atomic<const ParamRef*> value{nullptr};
    };

    std::vector<ParamRef> refs; // one per parameter, fixed after construction
    // (identifier, index into refs), sorted by identifier: searched without building a string.
    std::vector<std::pair<juce::String, int>> byId;
    std::array<Slot, kSlots> slots;
};
