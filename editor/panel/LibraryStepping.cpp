/*
 * Finds the current file in a list by its saved name, and steps around a list with wraparound,
 * calling a loader until one succeeds; the kit stepper feeds lastMatch's index straight into
 * stepLoad.
 */
#include "editor/panel/LibraryStepping.h"

#include "library/files/SafeNames.h"

namespace library_stepping
{

int lastMatch(const juce::Array<juce::File>& files, const juce::String& name)
{
    for (int i = files.size(); --i >= 0;)
    {
        // The name as it was saved: the cut to the length limit depends on the extension.
        const auto& file = files.getReference(i);
        const juce::String legal = aytumbo::legalFileName(name, file.getFileExtension());
        if (legal.isNotEmpty() && file.getFileNameWithoutExtension() == legal) return i;
    }
    return -1;
}

int stepLoad(int count, int current, int direction, const std::function<bool(int)>& load)
{
    if (count <= 0) return -1;
    const int step = direction > 0 ? 1 : -1;
    // Example: count 5, current 4, step +1 gives (4 + 5 + 1) % 5 = 0; current -1 going back starts
    // at 4.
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
