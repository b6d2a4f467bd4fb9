#pragma once

// One factory kit as designed: its telling values, its five lanes' steps and the parameter
// values that give it its sound. The lane presets of the same name are the kit's lanes.

#include <utility>
#include <vector>

namespace factory
{

struct KitDesign
{
    const char* name;
    float bpm, swing, gate, grind;
    int rates[5]; // steps-per-beat index of each lane, BODY .. HIHAT
    // One character per step; the string's length is the lane's length (see StepText.h).
    const char* steps[5];
    // Optional semitone offsets of the lane's steps, one character per step ("" for none).
    const char* pitches[5];
    std::vector<std::pair<const char*, float>> params; // real values, as a host would set them
    // Where the kit starts: the generator's kit for this style and seed, which the values and
    // steps above then override.
    const char* style = "Techno";
    int seed = 1;
};

// The sixteen kits in the archive's order.
const std::vector<KitDesign>& kitDesigns();

} // namespace factory
