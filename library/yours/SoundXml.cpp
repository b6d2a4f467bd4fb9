/*
 * Stores a loaded sound's name, path, material and optional excerpt as attributes of one element,
 * and rebuilds a LoadedSound from them.
 */
#include "library/yours/SoundXml.h"

#include "library/state/MaterialXml.h"
#include "library/state/NumberText.h"
#include "library/yours/Pcm16Text.h"
#include "library/files/SafeNames.h"

namespace aytumbo
{

void writeSoundAttributes(juce::XmlElement& element, const LoadedSound& sound)
{
    // A file's name and path may hold any bytes; the document must stay one its reader takes.
    element.setAttribute("name", validXmlText(sound.name));
    element.setAttribute("path", validXmlText(sound.path));
    writeMaterialXml(element, sound.material);
    // Without an excerpt, neither "sr" nor "pcm" is written, and the reader then leaves the
    // excerpt empty.
    if (sound.excerpt.empty()) return;
    element.setAttribute(juce::Identifier("sr"), sound.excerptRate);
    element.setAttribute("pcm", writePcm16Text(sound.excerpt.data(), sound.excerpt.size()));
}

LoadedSound readSoundAttributes(const juce::XmlElement& element)
{
    LoadedSound sound;
    sound.name = element.getStringAttribute("name");
    sound.path = element.getStringAttribute("path");
    sound.material = makeMaterial(kMaterialBar, 1);
    readMaterialXml(element, sound.material);
    // Every element read here counts as loaded, whatever attributes it has.
    sound.loaded = true;

    const double sr = readDoubleAttribute(element, "sr", 0.0);
    if (!(sr >= kMinExcerptRate && sr <= kMaxExcerptRate)) return sound;
    // The excerpt must hold at least two samples and at most excerptLimit(sr). For example, sr
    // 48000 allows 96002 samples, or 192004 bytes. On failure the excerpt stays empty and
    // excerptRate stays 0.
    if (readPcm16Text(element.getStringAttribute("pcm"), 3, 2 * excerptLimit(sr), sound.excerpt))
        sound.excerptRate = sr;
    return sound;
}

} // namespace aytumbo
