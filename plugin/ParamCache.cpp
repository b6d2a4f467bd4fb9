/*
 * Maps a parameter identifier to a ParamRef that clamps the raw atomic value the tree keeps. The
 * constructor builds refs and a byId table sorted by identifier, once. lookUp binary-searches that
 * table, and ref puts a lock-free table keyed by pointer in front of it, so repeat calls with the
 * same character pointer cost one hash and a few atomic loads. Nothing but the constructor changes
 * refs or byId, which is what lets slots hold raw pointers into refs.
 */
#include "plugin/ParamCache.h"

#include <algorithm>
#include <cstdint>

ParamCache::ParamCache(juce::AudioProcessorValueTreeState& tree)
{
    const auto& params = tree.processor.getParameters();
    refs.reserve(size_t(params.size()));
    for (auto* p : params)
    {
        // Only ranged parameters have a range to clamp against; any other kind is skipped and
        // cannot be looked up.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (ranged == nullptr) continue;
        const auto& range = ranged->getNormalisableRange();
        ParamRef r;
        r.raw = tree.getRawParameterValue(ranged->getParameterID());
        // getDefaultValue is normalised, so it is mapped back into real units to match what raw
        // holds.
        r.defaultValue = range.convertFrom0to1(ranged->getDefaultValue());
        r.minValue = range.start;
        r.maxValue = range.end;
        // An identifier with no raw value gets no entry, so every index stored in byId stays valid
        // for refs.
        if (r.raw == nullptr) continue;
        byId.emplace_back(ranged->getParameterID(), int(refs.size()));
        refs.push_back(r);
    }
    // Sorted once so lookUp can use lower_bound; if an identifier appeared twice, lookUp would
    // find the first entry.
    std::sort(byId.begin(), byId.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
}

const ParamRef* ParamCache::lookUp(const char* id) const
{
    const auto it =
        std::lower_bound(byId.begin(), byId.end(), id,
                         [](const auto& entry, const char* key) { return entry.first.compare(key) < 0; });
    if (it == byId.end() || it->first.compare(id) != 0) return nullptr;
    return &refs[size_t(it->second)];
}

const ParamRef* ParamCache::ref(const char* id) noexcept
{
    if (id == nullptr) return nullptr;

    const auto address = reinterpret_cast<std::uintptr_t>(id);
    // Drops the three low address bits, multiplies, and keeps the top 9 bits of the 64-bit
    // product, giving a home slot in 0..511, one per kSlots entry.
    const auto home = size_t((uint64_t(address >> 3) * 0x9E3779B97F4A7C15ull) >> 55);

    // Linear probing over at most every slot; claimed slots are never cleared, so a stored pointer
    // is met before the first empty slot past its home.
    for (size_t probe = 0; probe < size_t(kSlots); ++probe)
    {
        Slot& slot = slots[(home + probe) % size_t(kSlots)];
        const char* k = slot.key.load(std::memory_order_acquire);
        if (k == id)
        {
            // The owner may not have stored its pointer yet: fall back to a direct lookup.
            if (const ParamRef* r = slot.value.load(std::memory_order_acquire)) return r;
            return lookUp(id);
        }
        if (k == nullptr)
        {
            const ParamRef* r = lookUp(id);
            if (r == nullptr) return nullptr; // unknown identifiers never occupy a slot
            const char* expected = nullptr;
            // A lost compare-exchange leaves the winner's key in expected; a different key sends
            // the probe on to the next slot.
            if (slot.key.compare_exchange_strong(expected, id, std::memory_order_acq_rel))
            {
                slot.value.store(r, std::memory_order_release);
                return r;
            }
            if (expected == id) return r; // another thread claimed it for the same identifier
        }
    }
    // Reached only when all 512 slots hold other keys: the identifier is then resolved by binary
    // search on every call.
    return lookUp(id);
}

float ParamCache::value(const char* id) noexcept
{
    const ParamRef* r = ref(id);
    jassert(r != nullptr); // every caller passes an identifier of the parameter set
    return r != nullptr ? r->get() : 0.0f;
}

int ParamCache::slotsHolding(const char* id) const noexcept
{
    int n = 0;
    // Compares addresses, not text, so the same identifier passed from two different character
    // arrays can hold two slots.
    for (const auto& slot : slots) n += slot.key.load(std::memory_order_acquire) == id ? 1 : 0;
    return n;
}
