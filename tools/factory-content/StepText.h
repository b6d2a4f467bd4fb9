#pragma once

// The compact step notation of the kit tables, one character per step:
//   '.' rest            'X' accent (127)      'x' hit (100)        'o' soft (70)
//   'g' ghost (45, plays 60 % of the time)    'r' two hits (90)    't' three hits (85)
//   'A'..'D' corner A..D (110)                'a'..'d' corner A..D (75)
// and of the pitch lines: '.' or '0' none, '1'..'9' and 'A', 'B', 'C' up 1..12 semitones,
// 'a'..'l' down 1..12 semitones.

#include "seq/Pattern.h"

#include <string>
#include <vector>

namespace factory
{

// The lane's steps; the pitch line (may be shorter or empty) sets the pitches of the same steps.
std::vector<aytumbo::seq::Step> parseSteps(const std::string& steps, const std::string& pitches);

} // namespace factory
