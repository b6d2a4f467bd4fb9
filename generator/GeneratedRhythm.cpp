// The RHYTHM half of a generator run: tempo and swing, BODY, SNARE and HIHAT patterns varied from
// the style's written variants, Euclidean MACHINE and METAL lanes pitched from the style's notes,
// and every lane's dot and motion. Each statement makes at most one draw, in the order of the run.

#include "generator/Euclid.h"
#include "generator/Generator.h"
#include "seq/PatternText.h"

#include <algorithm>

namespace aytumbo::seq
{
namespace
{
constexpr int kSixteenths = 2; // the rate index of "1/16"

const char* const kMotionShapes[] = {"Circle",       "Figure 8", "Left-Right",    "Up-Down", "Diagonal A-D",
                                     "Diagonal B-C", "Square",   "Lissajous 3:2", "Spiral"};
const char* const kSlowRates[] = {"4 bars", "2 bars", "1 bar"};
const char* const kFastRates[] = {"1 bar", "1/2", "1/4"};

struct LaneDotIds
{
    const char* prefix;
    const char* x;
    const char* y;
};
const LaneDotIds kDotIds[kNumLanes] = {
    {"b_", "b_x", "b_y"}, {"s_", "s_x", "s_y"}, {"m_", "m_x", "m_y"}, {"x_", "x", "y"}, {"h_", "h_x", "h_y"}};

std::string withoutBlanks(const char* text)
{
    std::string s = text != nullptr ? text : "";
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

bool isHit(char c)
{
    return c != '.';
}
} // namespace

void Generator::generateRhythm()
{
    const Style& s = *style;
    setParamValue("bpm", options.tempo);
    setParamValue("swing", s.rate == kSixteenths ? unit() * s.swingMax : 0.0f);
    applyPatternText(kBody, mutatePattern(s.bodyPatterns, kBody), s.rate, {});
    applyPatternText(kSnare, mutatePattern(s.snarePatterns, kSnare), s.rate, {});
    applyPatternText(kHihat, mutatePattern(s.hatPatterns, kHihat), s.rate, {});
    euclidLane(kMachine, s.machineDensity);
    euclidLane(kMetal, s.metalDensity);
    for (int lane = 0; lane < kNumLanes; ++lane) rhythmDots(lane);
}

void Generator::rhythmDots(int lane)
{
    const LaneDotIds& ids = kDotIds[lane];
    const float f = options.flying;
    const float u1 = unit();
    const float u2 = unit();
    // BODY stays near corner A (the kick); the other lanes wander over the middle of the pad.
    const float x = lane == kBody ? 0.2f * u2 : 0.1f + 0.5f * u2;
    const float y = lane == kBody ? 0.2f * u1 : 0.1f + 0.5f * u1;
    setParamValue(ids.x, x).setParamValue(ids.y, y);

    const juce::String prefix = ids.prefix;
    if (f > 0.02f && chance(0.25f + 0.85f * f))
    {
        const float depth =
            std::clamp((0.3f + 0.4f * unit()) * f + (lane == kBody ? 0.15f : 0.25f), 0.0f, 1.0f);
        const bool fast = chance(0.6f * f);
        const char* rate = fast ? kFastRates[randomIndex(3)] : kSlowRates[randomIndex(3)];
        const char* shape = chance(0.4f * options.wild) ? "Random" : kMotionShapes[randomIndex(9)];
        setChoiceByName(prefix + "motion", shape)
            .setChoiceByName(prefix + "motion_rate", rate)
            .setParamValue(prefix + "motion_depth", depth);
        return;
    }
    setChoiceByName(prefix + "motion", "Off")
        .setChoiceByName(prefix + "motion_rate", "1 bar")
        .setParamValue(prefix + "motion_depth", 0.5f);
}

std::string Generator::mutatePattern(const std::vector<const char*>& variants, int lane)
{
    std::vector<std::string> texts;
    for (const char* v : variants) texts.push_back(withoutBlanks(v));
    if (texts.empty() || texts[0].empty()) return {};

    const size_t c = texts[0].size(); // every variant of a list has this many steps
    const std::string* current = &texts[0];
    std::string out;
    for (int i = 0; i < options.steps; ++i)
    {
        const size_t pos = size_t(i) % c;
        // Each further cycle plays the first variant or, more often as wild grows, any variant.
        if (pos == 0 && i != 0)
            current = chance(0.5f + 0.3f * options.wild) ? &texts[size_t(randomIndex(int(texts.size())))]
                                                         : &texts[0];
        out.push_back(mutateStep(pos < current->size() ? (*current)[pos] : '.', i, lane));
    }
    return out;
}

char Generator::mutateStep(char ch, int i, int lane)
{
    const float b = options.busy, w = options.wild;
    const int n = options.steps;
    // Accents, corners A and C, and BODY's hits on the beat carry the groove and stay.
    const bool isProtected =
        ch == 'A' || ch == 'C' || ch == 'X' || (lane == kBody && ch != '.' && i % 4 == 0);
    bool vary = false; // a hit that may become a chance or ratchet hit
    if (ch == '.')
    {
        const float addFactor = lane == kBody ? 0.3f : lane == kSnare ? 0.5f : 0.9f;
        if (chance(std::max(b - 0.5f, 0.0f) * addFactor))
        {
            ch = lane == kSnare ? 'g' : 'x';
            vary = true;
        }
    }
    else if (!isProtected)
    {
        if (chance(1.4f * std::max(0.5f - b, 0.0f)))
            ch = '.';
        else
            vary = true;
    }

    if (vary)
    {
        if (chance(0.25f * w))
            ch = '?';
        else if (lane != kBody && chance(0.12f * w))
            ch = char('2' + randomIndex(2));
    }

    // End fill: the last four steps of a long lane may lead into the next bar; a HIHAT ratchet's
    // 2 or 3 is the top bit of one raw output, drawn only when the fill happens.
    if (n >= 16 && i >= n - 4 && lane != kBody && ch == '.' && chance(0.25f + 0.4f * b))
        ch = lane == kSnare ? 'g' : ((random.raw() >> 31) != 0 ? '3' : '2');
    return ch;
}

void Generator::applyPatternText(int lane, const std::string& text, int rate, const std::vector<int>& pitches)
{
    ParsedPattern parsed = parsePatternText(text);
    for (char c : parsed.unknown)
        addProblem("step '" + juce::String::charToString(juce::juce_wchar(uint8_t(c))) + "'");
    const size_t n = parsed.steps.size();
    if (n == 0 || n > size_t(kMaxSteps))
    {
        addProblem("pattern length " + juce::String(int(n)));
        return;
    }
    applyPitches(parsed.steps, pitches);
    writer.writeLane(lane, parsed.steps, rate);
}

void Generator::euclidLane(int lane, float density)
{
    const int n = options.steps;
    const float w = options.wild;
    const int k = euclidHitCount(options.busy, n, density);
    const int rot = randomIndex(n);
    const auto hits = euclidHits(k, n, rot);

    std::string text(size_t(n), '.');
    for (int i = 0; i < n; ++i)
        if (hits[size_t(i)]) text[size_t(i)] = chance(0.3f * w) ? '?' : 'x';

    // A wild lane loosens its grid: hits move one step later (and may move again).
    if (w > 0.3f && n > 1)
        for (int i = 0; i + 1 < n; ++i)
            if (isHit(text[size_t(i)]) && !isHit(text[size_t(i) + 1]) && chance(0.25f * w))
                std::swap(text[size_t(i)], text[size_t(i) + 1]);

    const std::vector<int32_t>& notes = style->pitches;
    std::vector<int> pitchList(chance(0.5f) ? 4 : 8);
    for (auto& p : pitchList)
    {
        const int octave = chance(0.3f * w) ? randomIndex(3) * 12 - 12 : 0;
        p = octave + notes[size_t(randomIndex(int(notes.size())))];
    }
    pitchList[0] = notes[0]; // the first note always plays the root
    applyPatternText(lane, text, style->rate, pitchList);
}

} // namespace aytumbo::seq
