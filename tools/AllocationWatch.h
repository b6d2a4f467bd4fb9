#pragma once

// Counts the heap allocations one thread makes while a Scope is alive, and tells the hosted
// plug-in's from the host's own. The host executable replaces malloc, calloc, realloc and
// aligned_alloc, so every allocation of the process passes through here, the plug-in's included
// (its module resolves the C allocator to the executable's). Each allocation is put down to whoever
// made it by the frames of its call stack:
// - the host: no frame inside the plug-in's module. JUCE's VST3 hosting runs around the plug-in's
//   process call on the same thread and allocates there: on the first block (the pointer lists
//   of the channels) and whenever a block carries more MIDI events than any before (its event
//   list grows). Not the plug-in's doing.
// - the loader: a frame inside the dynamic loader. glibc sets up a dlopen()ed module's
//   thread-local variables on a thread's first touch of them, once per thread; JUCE's VST3
//   wrapper has one, first touched when a parameter change reaches the plug-in.
// - the plug-in: every other allocation with a frame inside the plug-in's module.
//
// Sanitizer builds bring their own allocator: there nothing is replaced and nothing is counted.

#include <juce_core/juce_core.h>

namespace aytumbo::host::allocwatch
{

// True when allocations are counted at all (false in sanitizer builds).
bool available() noexcept;

// Notes where the loaded module `moduleFile` lies in memory and readies the stack walker (whose
// first use allocates). Call once, after the plug-in is loaded and before any Scope. Returns false
// when the module is not loaded.
bool watchModule(const juce::File& moduleFile);

struct Counts
{
    long plugin = 0; // made by the plug-in's code
    long host = 0;   // made by the host's own code
    long loader = 0; // thread-local set-up by the dynamic loader
};

// Counts the calling thread's allocations from construction to destruction. Not nestable.
class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    Counts counts() const noexcept;

    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// The call stack of the first plug-in allocation counted so far, one frame a line (module and
// offset), or "" when there was none.
juce::String firstPluginAllocationStack();

} // namespace aytumbo::host::allocwatch
