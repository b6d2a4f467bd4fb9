#pragma once

// The content library of one processor: lane presets in their banks, kits, the names the
// instrument shows for them, and the lanes' undo histories. The files themselves are the
// library/ functions' business; this class holds what the processor remembers of them and the
// operations that read and write its lanes.
//
// Threads: the message thread for every operation; a host thread also writes and reads the names
// through a state load or save (readNames, writeNames). The names are guarded by the processor's
// content lock, which this class is given and never replaces; the undo histories are the message
// thread's alone. Nothing here is touched by the audio thread.
//
// Implemented in ContentLibrary.cpp (names, banks, histories), LanePresets.cpp (lane presets)
// and KitActions.cpp (kits).

#include "library/presets/LaneHistory.h"
#include "plugin/LaneIds.h"

#include <juce_core/juce_core.h>

#include <memory>

class AyTumboProcessor;

class ContentLibrary
{
public:
    // `processor` owns this library and outlives it; `contentLock` is the processor's.
    ContentLibrary(AyTumboProcessor& processor, juce::CriticalSection& contentLock);

    // ---- banks (lane 0..4; failures are reported by the result only)
    juce::File bankFolder(int lane) const;       // laneFolder, or its sub-folder of the bank
    juce::StringArray listBanks(int lane) const; // "User" first, then the banks, natural order
    // Selects the bank (trimmed, made a legal name; "" or "User" select the User bank), creating
    // its folder. False for a lane outside 0..4 or a folder that cannot be made.
    bool setBank(int lane, const juce::String& name);
    juce::Array<juce::File> listLanePresets(int lane) const; // "*.atpreset" of bankFolder, natural order

    // ---- lane presets (LanePresets.cpp)
    // The lane's AYTUMBO_PRESET element without "name"; null for a lane outside 0..4.
    std::unique_ptr<juce::XmlElement> lanePresetXml(int lane);
    // Writes bankFolder(lane)/<legal name>.atpreset atomically; false for an empty name or a
    // failed write (the old file stays as it was).
    bool saveLanePreset(int lane, const juce::String& name);
    bool loadLanePreset(int lane, const juce::File& file);
    // Refuses, changing nothing, an element that is not a preset of this lane. Otherwise pushes
    // the lane's history, then sets the preset's values (one gesture each), its path and its
    // sound data, and shows `name`.
    bool applyLanePreset(int lane, const juce::XmlElement& preset, const juce::String& name);
    // Pushes the lane's history, then sets every parameter of the lane to its default and drops
    // its recorded path (METAL also its mutations); the lane's sample, sound and wave frames stay.
    void initLane(int lane);

    // ---- kits (KitActions.cpp)
    // Writes the state document, named `name` (trimmed), to kitsFolder()/<legal name>.atkit
    // atomically. False for a name with nothing legal in it or a failed write; kitName then
    // stays as it was.
    bool saveKit(const juce::String& name);
    // Replaces the whole state by the kit's document and clears the lanes' undo histories. The
    // editor's "ui_scale" is kept as it was.
    // False, nothing changed, for a file that is unreadable, too large, not XML or whose root
    // is not AYTUMBO (a lane preset among them).
    bool loadKit(const juce::File& file);

    // ---- the names shown for the current content (any thread but the audio thread)
    juce::String lanePresetName(int lane) const; // "" for none, "Init" after initLane
    juce::String laneBankName(int lane) const;   // "" for the User bank
    juce::String currentKitName() const;         // "" when no kit is named
    // A generated kit: named `kit`, and with `clearLanePresets` no lane shows a preset name.
    void nameGeneratedKit(const juce::String& kit, bool clearLanePresets);
    // The names as the PRESETS element of a state document holds them (lane names, "KIT", the
    // "<LANE>_BANK" attributes), made valid XML text so that readNames takes what was written.
    void writeNames(juce::XmlElement& presets) const;
    // Every name emptied, then those of `presets` (may be null) taken; banks made legal names. A
    // kit left without a name is named `unnamedKit`.
    void readNames(const juce::XmlElement* presets, const juce::String& unnamedKit = {});

    // ---- the lanes' undo histories (message thread only)
    // Appends the lane's snapshot to laneHistories[lane] (32 kept; METAL also its material).
    void pushLaneHistory(int lane);
    // One step back: the newest entry of the lane's history is removed and its values set, one
    // gesture each (METAL also restores the newest material snapshot). False, changing nothing,
    // for a lane outside 0..4 or an empty history.
    bool undoLane(int lane);
    // Empties all five lane histories (a kit load); the material history stays.
    void clearLaneHistories();
    // Newest entry at the back. Read by the editor (a lane's undo button is on while its history
    // is not empty); written only by the functions above.
    aytumbo::LaneHistory laneHistories[aytumbo::kNumLanes];

private:
    AyTumboProcessor& processor;
    juce::CriticalSection& contentLock;

    // Under contentLock: a host's state load writes them while the editor reads them.
    juce::String lanePresetNames[aytumbo::kNumLanes]; // "" for none
    juce::String kitName;
    juce::String laneBankNames[aytumbo::kNumLanes]; // "" for the User bank

    JUCE_DECLARE_NON_COPYABLE(ContentLibrary)
};
