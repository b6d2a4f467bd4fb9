// The lane sound data inside a lane preset, after its PARAMs and MOTION, one pair of functions
// per kind so that each kind of content is written and read in one place:
//   BODY (slot 0), SNARE (slot 1), HIHAT (slot 2): SAMPLE, only while the slot holds a sample,
//     with the attributes of the lane sample writer ("name", "sr", "pcm");
//   METAL: YOURS with "mutated" and the played material's attributes on the element itself,
//     and a SOUND child while a sound is loaded;
//   MACHINE: MWAVE, only while wave frames from a file are installed ("name", "path", "hz",
//     "frames", "data"); reading it publishes frames only and leaves "m_wave" and the corners
//     the preset set alone.
// A reader finds its element with firstChildWithTag and keeps the current content when the
// element is missing. When it is there, each kind takes it its own way:
//   SAMPLE: an invalid one empties the slot;
//   SOUND: always replaces the loaded sound, keeping no excerpt when neither its "pcm" nor the
//     file its "path" names can be read;
//   MWAVE: one whose frames do not fit is refused and the frames stay as they were.
// Elements no reader knows are ignored. Message thread.

#include "library/files/XmlGuard.h"
#include "library/state/MaterialXml.h"
#include "library/state/NumberText.h"
#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

void AyTumboProcessor::writePresetSoundData(int lane, juce::XmlElement& preset)
{
    if (lane == kMachine)
        writePresetWave(preset);
    else if (lane == kMetal)
        writePresetYours(preset);
    else
        writePresetSample(sampleSlotOfLane(lane), preset);
}

void AyTumboProcessor::readPresetSoundData(int lane, const juce::XmlElement& preset)
{
    if (lane == kMachine)
        readPresetWave(preset);
    else if (lane == kMetal)
        readPresetYours(preset);
    else
        readPresetSample(sampleSlotOfLane(lane), preset);
}

void AyTumboProcessor::writePresetSample(int slot, juce::XmlElement& preset)
{
    if (slot < 0 || slot >= kSampleSlots) return;
    const juce::ScopedLock lock(contentLock); // the slot is not emptied between the two
    if (sampleSlots.hasSample(slot))
        sampleSlots.writeSampleXml(slot, *preset.createNewChildElement("SAMPLE"));
}

// Without SAMPLE the lane keeps its sample; an invalid SAMPLE empties the slot.
void AyTumboProcessor::readPresetSample(int slot, const juce::XmlElement& preset)
{
    if (const auto* sample = firstChildWithTag(preset, "SAMPLE")) sampleSlots.readSampleXml(slot, *sample);
}

// YOURS carries the played material on itself (no PLAYED child) and the loaded sound as SOUND.
// Reading it sets the loaded sound only when SOUND is there, derives Yours from its source and
// then plays the stored material, so a preset brings back its mutated sound even when the file
// of its loaded sound is gone.
void AyTumboProcessor::writePresetYours(juce::XmlElement& preset)
{
    auto* yours = preset.createNewChildElement("YOURS");
    const MetalSound::Played played = metalYours.playedYours();
    yours->setAttribute("mutated", played.mutated ? 1 : 0);
    writeMaterialXml(*yours, played.material);
    if (metalYours.isSoundLoaded()) metalYours.writeSoundXml(*yours->createNewChildElement("SOUND"));
}

void AyTumboProcessor::readPresetYours(const juce::XmlElement& preset)
{
    const auto* yours = firstChildWithTag(preset, "YOURS");
    if (yours == nullptr) return;
    if (const auto* soundElement = firstChildWithTag(*yours, "SOUND")) metalYours.readSoundXml(*soundElement);
    metalYours.deriveYours(); // the preset's reader tells the editor once, at its end

    MetalMaterial material = makeMaterial(kMaterialBar, 1);
    readMaterialXml(*yours, material);
    metalYours.playYours(material, readIntAttribute(*yours, "mutated", 0) != 0);
}

void AyTumboProcessor::writePresetWave(juce::XmlElement& preset)
{
    const juce::ScopedLock lock(contentLock);
    writeWaveXml(preset);
}

// The preset's own "m_wave" and corners were set with its other values; only the frames change.
void AyTumboProcessor::readPresetWave(const juce::XmlElement& preset)
{
    const auto* mwave = firstChildWithTag(preset, "MWAVE");
    if (mwave == nullptr) return;
    const juce::ScopedLock lock(contentLock);
    installWaveXml(*mwave);
}

// Init of METAL: Yours is rebuilt unmutated from its source. initLane cleared the material
// history before it pushed the snapshot of the lane as it was, so undo can bring that back.
void AyTumboProcessor::resetYoursMutations()
{
    metalYours.deriveYours(); // initLane tells the editor once, at its end
}
