#pragma once

// Names of the corner sounds of each lane, by index. Each returns "" outside its list.
namespace aytumbo
{

const char* bodyTypeName(int index);        // 0..6: "Kick" .. "Clap"
const char* snareMaterialName(int index);   // 0..5: "Classic" .. "Brush"
const char* machineMaterialName(int index); // 0..20: "Steam" .. "Stack"; 5..20 are the wave families
const char* hatMaterialName(int index);     // 0..5: "Closed" .. "Trash"

constexpr int kNumBodyTypes = 7;
constexpr int kNumSnareMaterials = 6;
constexpr int kNumMachineMaterials = 21;
constexpr int kNumHatMaterials = 6;

} // namespace aytumbo
