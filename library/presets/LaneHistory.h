#pragma once

// The lanes' undo histories: each entry one snapshot of all of a lane's parameters, newest at
// the back. Message thread only.

#include "engine/metal/MetalMaterial.h"
#include "library/state/ParamState.h"

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace aytumbo
{

// One entry: {id, real value} for each of the lane's parameters, in the parameter layout's order.
using LaneSnapshot = std::vector<ParamValue>;
using LaneHistory = std::deque<LaneSnapshot>;

// One entry of METAL's material history: the material that was playing, whether it carried
// mutations, and the raw values of the knobs a mutation sets (kMaterialKnobs, then "tune": a
// mutation may move the pitch too, and its undo must bring that back with the rest).
struct MaterialSnapshot
{
    MetalMaterial material;
    bool mutated = false;
    std::vector<ParamValue> params;
};
using MaterialHistory = std::deque<MaterialSnapshot>;

// The METAL knobs a material mutation sets, in the order it sets them.
inline constexpr const char* kMaterialKnobs[] = {"damping", "position", "hardness", "drop",
                                                 "rattle",  "drive",    "ring",     "ring_hz"};

// Entries an undo history keeps; pushing one more drops the oldest.
constexpr std::size_t kMaxHistoryEntries = 32;

// Appends the entry and drops the oldest ones beyond kMaxHistoryEntries. For every undo history
// (lane snapshots, METAL material snapshots).
template <typename Entry>
void pushCapped(std::deque<Entry>& history, Entry entry)
{
    history.push_back(std::move(entry));
    while (history.size() > kMaxHistoryEntries) history.pop_front();
}

} // namespace aytumbo
