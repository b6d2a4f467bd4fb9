/*
 * Writes and reads the text of a lane's 32 steps and of a 64-point motion path. Both readers split
 * with forEachPiece, first at ';' into entries and then at ' ' into fields, and they stop
 * splitting once the outcome is known. readStepsText falls back to step defaults entry by entry,
 * while readPathText gives either a full path or none.
 */
#include "library/state/StateText.h"

#include "library/state/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace aytumbo
{

namespace
{
// Calls fn(begin, end) for each piece of [begin, end) between separators, the way
// juce::StringArray::addTokens (text, sep, "") splits: an empty range has no pieces, empty
// pieces count. Stops early when fn returns false.
template <typename Fn>
void forEachPiece(const char* begin, const char* end, char separator, Fn&& fn)
{
    if (begin == end) return;
    for (const char* start = begin;;)
    {
        // With no separator left, the rest of the range is one piece. A trailing separator leaves
        // an empty last piece, so "a;" gives "a" and "".
        const void* hit = std::memchr(start, separator, static_cast<size_t>(end - start));
        const char* stop = hit != nullptr ? static_cast<const char*>(hit) : end;
        if (!fn(start, stop)) return;
        if (stop == end) return;
        start = stop + 1;
    }
}
} // namespace

juce::String writeStepsText(const LaneSteps& steps)
{
    juce::String text;
    // This is a capacity estimate only; longer text still grows the string.
    text.preallocateBytes(32 * 20);
    for (int i = 0; i < kStepsPerLane; ++i)
    {
        const StepFields& s = steps[(size_t)i];
        if (i > 0) text << ";";
        text << s.on << " " << s.corner << " " << s.pitch << " " << s.velocity << " " << s.chance << " "
             << s.ratchet;
    }
    return text;
}

LaneSteps readStepsText(const juce::String& text)
{
    LaneSteps steps{};
    const char* begin = text.toRawUTF8();
    const char* end = begin + text.getNumBytesAsUTF8();
    int index = 0;
    forEachPiece(begin, end, ';',
                 [&](const char* entryBegin, const char* entryEnd)
                 {
                     int values[6] = {};
                     int fields = 0;
                     forEachPiece(entryBegin, entryEnd, ' ',
                                  [&](const char* b, const char* e)
                                  {
                                      values[fields++] = readIntText(b, e);
                                      // Splitting stops after the sixth field, so values is never
                                      // indexed past 5 and any extra fields are ignored.
                                      return fields < 6;
                                  });
                     if (fields == 6)
                     {
                         StepFields& s = steps[(size_t)index];
                         s.on = values[0] != 0 ? 1 : 0;
                         // Each field is clamped to its step range: "1 2 20 0 100 1" gives pitch
                         // 12 and velocity 1.
                         s.corner = std::clamp(values[1], 0, 4);
                         s.pitch = std::clamp(values[2], -12, 12);
                         s.velocity = std::clamp(values[3], 1, 127);
                         s.chance = std::clamp(values[4], 0, 100);
                         s.ratchet = std::clamp(values[5], 1, 4);
                     }
                     // Every entry uses up a step index, even one left at its default, and
                     // splitting stops after the 32nd entry.
                     return ++index < kStepsPerLane;
                 });
    return steps;
}

juce::String writePathText(const PathPoints& points)
{
    juce::String text;
    // This leaves room for about 14 bytes per point, as in "0.2500 0.7500;".
    text.preallocateBytes(kPathPoints * 14);
    for (int i = 0; i < kPathPoints; ++i)
    {
        if (i > 0) text << ";";
        text << juce::String(points[(size_t)i].x, 4) << " " << juce::String(points[(size_t)i].y, 4);
    }
    return text;
}

std::optional<PathPoints> readPathText(const juce::String& text)
{
    PathPoints points;
    int count = 0;
    bool finite = true;
    const char* begin = text.toRawUTF8();
    const char* end = begin + text.getNumBytesAsUTF8();
    forEachPiece(begin, end, ';',
                 [&](const char* entryBegin, const char* entryEnd)
                 {
                     const char* field[2][2] = {};
                     int fields = 0;
                     forEachPiece(entryBegin, entryEnd, ' ',
                                  [&](const char* b, const char* e)
                                  {
                                      if (fields < 2)
                                      {
                                          field[fields][0] = b;
                                          field[fields][1] = e;
                                      }
                                      // Splitting stops at a third field, which leaves fields at 3
                                      // so the entry is skipped; only the first two pieces are
                                      // kept.
                                      return ++fields <= 2;
                                  });
                     // Single-field entries are skipped without counting a point, and so are empty
                     // entries, which have no fields.
                     if (fields != 2) return true;
                     // A 65th point already decides the outcome.
                     if (count == kPathPoints)
                     {
                         ++count;
                         return false;
                     }
                     const auto x = static_cast<float>(readDoubleText(field[0][0], field[0][1]));
                     // Each value is read as a double and then narrowed, so "1e39 0.5" becomes an
                     // infinite float and rejects the whole path.
                     const auto y = static_cast<float>(readDoubleText(field[1][0], field[1][1]));
                     if (!std::isfinite(x) || !std::isfinite(y))
                     {
                         finite = false;
                         return false;
                     }
                     points[(size_t)count++] = {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
                     return true;
                 });
    // count is 65 after a 65th point, and below 64 when the text ran out early.
    if (!finite || count != kPathPoints) return std::nullopt;
    return points;
}

} // namespace aytumbo
