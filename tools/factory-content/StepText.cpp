/*
 * Turns the kit tables' one-character-per-step strings into sequencer Step records. stepOf maps a
 * step character to its on flag, velocity and any chance, ratchet or corner, pitchOf maps a pitch
 * character to a semitone offset, and parseSteps pairs them by position. Any unrecognised
 * character throws std::invalid_argument.
 */
#include "StepText.h"

#include <stdexcept>

namespace factory
{

namespace
{
using aytumbo::seq::Step;

Step stepOf(char c)
{
    Step s;
    // Only '.' is a rest; every other character is switched on.
    s.on = c == '.' ? 0 : 1;
    switch (c)
    {
    case '.': break;
    case 'X': s.velocity = 127; break;
    case 'x': s.velocity = 100; break;
    case 'o': s.velocity = 70; break;
    case 'g':
        s.velocity = 45;
        s.chance = 60;
        break;
    case 'r':
        s.velocity = 90;
        s.ratchet = 2;
        break;
    case 't':
        s.velocity = 85;
        s.ratchet = 3;
        break;
    default:
        if (c >= 'A' && c <= 'D')
        {
            // Corners are numbered from 1, so 'A' gives 1 and 'D' gives 4.
            s.corner = uint8_t(c - 'A' + 1);
            s.velocity = 110;
        }
        else if (c >= 'a' && c <= 'd')
        {
            s.corner = uint8_t(c - 'a' + 1);
            s.velocity = 75;
        }
        else
            throw std::invalid_argument(std::string("unknown step character ") + c);
    }
    return s;
}

int8_t pitchOf(char c)
{
    if (c == '.' || c == '0') return 0;
    if (c >= '1' && c <= '9') return int8_t(c - '0');
    // 'A', 'B', 'C' continue past '9' as 10, 11, 12.
    if (c >= 'A' && c <= 'C') return int8_t(10 + c - 'A');
    // Lowercase letters go down: 'a' gives -1, 'l' gives -12.
    if (c >= 'a' && c <= 'l') return int8_t(-(1 + c - 'a'));
    throw std::invalid_argument(std::string("unknown pitch character ") + c);
}
} // namespace

std::vector<Step> parseSteps(const std::string& steps, const std::string& pitches)
{
    std::vector<Step> lane;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        Step s = stepOf(steps[i]);
        // Steps past the end of the pitch line keep their default pitch, and extra pitch
        // characters are ignored.
        if (i < pitches.size()) s.pitch = pitchOf(pitches[i]);
        lane.push_back(s);
    }
    return lane;
}

} // namespace factory
