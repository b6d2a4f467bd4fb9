#pragma once

// Pattern texts: one character per step, as the styles write their variants.
//   "." rest; "x" hit (velocity 100); "X" accent (125); "A".."D" accent on corner A..D;
//   "a".."d" hit on corner A..D; "g" ghost (50); "?" chance 50 % (90); "~" chance 25 % (80);
//   "2".."4" ratchet of 2..4 hits (95).
// Blanks and "|" are skipped and make no step.

#include "seq/Pattern.h"

#include <string>
#include <vector>

namespace aytumbo::seq
{

struct ParsedPattern
{
    std::vector<Step> steps;   // one per character of the alphabet, in order
    std::vector<char> unknown; // characters outside the alphabet (they make no step)
};

ParsedPattern parsePatternText(const std::string& text);

// Gives the on-steps, in order, the pitches pitches[k mod size] (k = 0, 1, ...), each limited to
// -12..12. Off steps, and every step when the list is empty, keep their pitch.
void applyPitches(std::vector<Step>& steps, const std::vector<int>& pitches);

} // namespace aytumbo::seq
