/*
 * Finds the last file whose name matches, and steps through a list with wraparound, trying loads
 * until one succeeds; both return -1 when nothing fits.
 */
#include "editor/LibraryStepping.h"

namespace library_stepping
{

int lastMatch(const juce::Array<juce::File>& files, const juce::String& name)
{
    const juce::String legal = juce::File::createLegalFileName(name);
    if (legal.isEmpty()) return -1;
    for (int i = files.size(); --i >= 0;)
        if (files.getReference(i).getFileNameWithoutExtension() == legal) return i;
    return -1;
}

int stepLoad(int count, int current, int direction, const std::function<bool(int)>& load)
{
    if (count <= 0) return -1;
    const int step = direction > 0 ? 1 : -1;
    // An out-of-range current starts at the first (forward) or last (back) entry; e.g. count 5,
    // current 4, forward gives 0.
    int index =
        current >= 0 && current < count ? (current + count + step) % count : (step > 0 ? 0 : count - 1);
    for (int tries = 0; tries < count; ++tries)
    {
        if (load(index)) return index;
        index = (index + count + step) % count;
    }
    return -1;
}

} // namespace library_stepping
