#pragma once

#include "plugin/ParamCache.h"

#include <juce_core/juce_core.h>

#include <functional>

// What a content class the processor owns may ask of the processor: its one content lock,
// parameter reads, parameter changes as a host sees automation, and the editor's refresh notice.
// Given at construction; the processor outlives the class.
struct ProcessorLink
{
    // Guards the content against the message thread, host threads and the timer; never taken
    // on the audio thread.
    juce::CriticalSection& contentLock;
    ParamCache& params; // raw parameter values, any thread (identifiers are literals)
    // One change gesture around a notifying set; message thread or a host thread.
    std::function<void(const juce::String& id, float value)> setParam;
    std::function<void()> notifyEditor; // on the thread that made the change
};
