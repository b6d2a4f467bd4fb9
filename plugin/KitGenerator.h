#pragma once

// The kit generator of one processor: the options the generator pop-up sets, GENERATE, which
// draws a whole new kit into the processor's parameters and pattern, and its one-step undo.
//
// Threads: message thread only. A run changes parameters as a host's automation would (one
// gesture each) and the pattern through the processor's pattern lock; the kit and lane names go
// through the content library. It holds no lock of its own.
//
// Implemented in GenerateActions.cpp; the run itself is generator/Generator.

#include "generator/GeneratorOptions.h"
#include "generator/KitWriter.h"

#include <juce_core/juce_core.h>

#include <memory>

class AyTumboProcessor;

class KitGenerator
{
public:
    // `processor` owns this generator and outlives it.
    explicit KitGenerator(AyTumboProcessor& processor);

    // GENERATE: saves the current state as the undo point, then draws a new kit (sounds, rhythm or
    // both, as generatorOptions say) within the chosen style from `seed` (0 draws a fresh odd seed),
    // and names the kit "Generated <style>". Returns the number of problems met (ids or names the
    // parameter set lacks); the shipped styles meet none.
    int generate(int seed);
    // Puts back the state saved by the last generate; one level only, nothing when there is none.
    void undoGenerate();
    const juce::MemoryBlock& getGenerateUndoState() const noexcept { return generateUndoState; }
    // The writer a generator run sets the processor's parameters and pattern lanes through.
    std::unique_ptr<aytumbo::seq::KitWriter> makeKitWriter();

    // Written directly by the generator pop-up (and by tools that build kits); not saved.
    aytumbo::seq::GeneratorOptions generatorOptions;

private:
    class GeneratorWriter;
    // Returns a lane to its defaults before new sounds; with the rhythm half off it keeps the
    // lane's dot, motion shape, rate, depth and recorded path.
    void initLaneForGenerate(int lane);

    AyTumboProcessor& processor;
    juce::MemoryBlock generateUndoState; // the state before the last generate; empty when undone

    JUCE_DECLARE_NON_COPYABLE(KitGenerator)
};
