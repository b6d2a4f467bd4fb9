/*
 * Parses pattern text one character at a time into steps, keeping unrecognised characters apart.
 * It can then hand pitches round the on-steps in a cycle.
 */
#include "seq/PatternText.h"

#include <algorithm>

namespace aytumbo::seq
{
namespace
{
// An on-step: corner 0 plays at the dot, 1..4 corners A..D; pitch 0.
Step hit(int velocity, int corner = 0, int chance = 100, int ratchet = 1)
{
    // The field order follows Step: on, corner, pitch, velocity, chance, ratchet.
    return Step{1, uint8_t(corner), 0, uint8_t(velocity), uint8_t(chance), uint8_t(ratchet)};
}

// The step a character makes; false for a character outside the alphabet.
bool stepOf(char c, Step& out)
{
    // For example, 'C' becomes hit(125, 3), an accent on corner C, and '3' becomes a velocity-95
    // hit with ratchet 3.
    if (c == '.')
        out = Step{};
    else if (c == 'x')
        out = hit(100);
    else if (c == 'X')
        out = hit(125);
    else if (c >= 'A' && c <= 'D')
        out = hit(125, 1 + c - 'A');
    else if (c >= 'a' && c <= 'd')
        out = hit(100, 1 + c - 'a');
    else if (c == 'g')
        out = hit(50);
    else if (c == '?')
        out = hit(90, 0, 50);
    else if (c == '~')
        out = hit(80, 0, 25);
    else if (c >= '2' && c <= '4')
        out = hit(95, 0, 100, c - '0');
    else
        return false;
    return true;
}
} // namespace

ParsedPattern parsePatternText(const std::string& text)
{
    ParsedPattern parsed;
    for (char c : text)
    {
        if (c == ' ' || c == '|') continue;
        Step s;
        if (stepOf(c, s))
            parsed.steps.push_back(s);
        else
            parsed.unknown.push_back(c);
    }
    return parsed;
}

void applyPitches(std::vector<Step>& steps, const std::vector<int>& pitches)
{
    if (pitches.empty()) return;
    // k counts only on-steps, so rests do not use up a pitch. With pitches {0, 7} and the text
    // "x.x.x", the three hits get 0, 7 and 0.
    size_t k = 0;
    for (auto& s : steps)
    {
        if (s.on == 0) continue;
        s.pitch = int8_t(std::clamp(pitches[k % pitches.size()], -12, 12));
        ++k;
    }
}

} // namespace aytumbo::seq
