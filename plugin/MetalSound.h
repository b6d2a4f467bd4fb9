#pragma once

#include "engine/metal/MetalMaterial.h"
#include "engine/waves/WaveBank.h"
#include "library/presets/LaneHistory.h"
#include "library/yours/LoadedSound.h"
#include "plugin/ProcessorLink.h"
#include "plugin/PublishedObject.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

// METAL's sixth material, Yours, and the sound a user loads onto METAL: the material derived from
// its source (a built-in wave with a stretch, or the loaded sound's analysis), its mutations and
// their undo, the loaded sound's excerpt published at the playing rate for the voices to feed
// through their modes, the caption the editor shows, and the SOUND element.
//
// Threads: the message thread, or a host thread for a state load and prepare; `sound`, the
// playable copy's owner, `retiredSounds`, `yoursMaterial`, `yoursMutated` and what refreshYours
// last used are under the processor's content lock. `playedMaterial` is written under
// `materialLock` too, which the audio thread only tries, once per block (beginBlock). The audio
// thread reads the playable copy through `playableSound` (PublishedObject).
class MetalSound
{
public:
    MetalSound(ProcessorLink link, const VoiceHolds& holds, const aytumbo::WaveBank& waveBank);

    // ---- the Yours material
    // Derives Yours again from its source (the wave and stretch, or the loaded sound) and hands it
    // to the audio thread, then tells the editor.
    void refreshYours();
    // refreshYours without the editor notice (its callers tell the editor once per action).
    void deriveYours();
    // The construction's refreshYours: the audio thread's copy starts from its result.
    void startYours();
    // refreshYours when "source" or "wave" moved, or "stretch" by more than 0.0001. The timer.
    void refreshIfSourceMoved();
    // Hands a material to the audio thread as the played Yours material (sanitised first).
    void publishMaterial(const aytumbo::MetalMaterial& m);
    aytumbo::MetalMaterial getPlayedMaterial();
    // The played material and whether it carries mutations (a state or preset writes both).
    struct Played
    {
        aytumbo::MetalMaterial material;
        bool mutated = false;
    };
    Played playedYours();
    // Plays `material` as Yours with the mutated flag (a state, a preset, an undo).
    void playYours(const aytumbo::MetalMaterial& material, bool mutated);
    bool isYoursMutated();

    // ---- mutations (message thread only)
    // Pushes a material snapshot, then plays a fresh variation of the unmutated Yours material and
    // sets the eight material knobs (and "tune" for a pitch move), one gesture each. kind 0..6
    // (Any, Brighter, Darker, Shorter, Longer, Weirder, Cleaner), amount 0..1. MUTATE on METAL
    // calls it after the knobs moved.
    void mutateYours(int kind, float amount);
    // mutateYours without the snapshot and the editor notice: MUTATE on METAL pushes the
    // snapshot before its knobs move, so that undo brings back what played before.
    void applyMutation(int kind, float amount);
    // Takes the newest material snapshot back (knobs, material, mutated flag); false when the
    // material history is empty.
    bool undoMutate();
    // undoMutate without the editor notice (the material half of METAL's undo).
    bool restoreMaterialSnapshot();
    void pushMaterialSnapshot();
    // Forgets every mutation: the material history is emptied and Yours rebuilt from its source.
    void resetYours();
    // Newest at the back, at most 32. Message thread only.
    aytumbo::MaterialHistory materialHistory;

    // ---- the loaded sound
    // Reads at most 10 s of a sound file (channels averaged) and loads it as loadSound does, named
    // after the file. False, changing nothing, for a file that cannot be read or as loadSound
    // refuses.
    bool loadSoundFile(const juce::File& file);
    // Analyses mono samples at `rate` into the Yours material, cuts their excerpt, switches
    // "source" to "Loaded sound" (one gesture) and refreshes Yours. False, changing nothing, when
    // the analysis finds no partial (silence, for one).
    bool loadSound(const std::vector<float>& mono, double rate, const juce::String& name,
                   const juce::String& path);
    // Cuts the excerpt from the samples (empty below 8000 Hz or for silence) and republishes it.
    void setSoundExcerpt(const std::vector<float>& samples, double rate);
    // Publishes the excerpt at the playing rate for the audio thread (or withdraws it when there
    // is none); the replaced copy is retired, never freed here.
    void rebuildSound();
    void dropPlayableSound();
    // Unloads the sound: no material, name, path or excerpt, no playable copy.
    void forgetSound();
    // The SOUND element's attributes; nothing is written while no sound is loaded.
    void writeSoundXml(juce::XmlElement& element);
    // Loads the sound a SOUND element describes: its material always, its excerpt from "pcm", or
    // else from the sound file at "path" (a regular file with a sound file extension only), or
    // else none.
    void readSoundXml(const juce::XmlElement& element);

    // A state's YOURS made ready to install: the sound with its playable copy, and the played
    // material when the state was mutated. Everything that reads files or takes long is done
    // here, before the state takes the content lock.
    struct PreparedYours
    {
        bool hasSound = false; // without a sound the loaded one is forgotten
        aytumbo::LoadedSound sound;
        std::unique_ptr<std::vector<float>> playable; // null: no excerpt
        double playableRate = 0.0;                    // the rate `playable` was made for
        std::optional<aytumbo::MetalMaterial> mutated;
    };
    // `yours` may be null (a state without YOURS).
    PreparedYours prepareYours(const juce::XmlElement* yours);
    // Installs it: the sound, its playable copy, Yours derived again from the live parameters (so
    // after they are set) and then the mutated material. No editor notice. Content lock held.
    void installYours(PreparedYours&& prepared);
    // The caption of the Yours source: the loaded sound's name and base frequency, or the wave's
    // name and number, with "  - mutated" after a mutation.
    juce::String yoursSourceText();
    aytumbo::LoadedSound loadedSound();
    bool isSoundLoaded();
    size_t playableSoundLength(); // samples of the published copy, 0 without one
    size_t retiredSoundCount();
    // Frees the retired copies 15 s after their retirement (nowMs: JUCE's millisecond counter)
    // once no METAL voice holds them, whether or not audio renders. The timer runs it with the
    // current time.
    void freeRetiredSounds(uint32_t nowMs);
    // The playing rate (Hz): the playable copy is rebuilt for it. prepareToPlay.
    void prepare(double rate);

    // ---- audio thread
    // The block's Yours material: one try of materialLock; when the message thread holds it, the
    // previous block's copy plays on (the material it is writing may be half done).
    void beginBlock() noexcept;
    const aytumbo::MetalMaterial* blockMaterial() const noexcept { return &blockYours; }
    // The playable copy: never changed once published, and it outlives any block that loaded it.
    const std::vector<float>* playable() const noexcept { return playableSound.read(); }

private:
    // The excerpt at `rate`, at most kPlayableSeconds; null when there is none.
    static std::unique_ptr<std::vector<float>> makePlayable(const aytumbo::LoadedSound& sound, double rate);
    // Publishes `copy` (may be null) as the playable sound and retires the one it replaces.
    void swapPlayable(std::unique_ptr<std::vector<float>> copy);

    ProcessorLink link;
    const VoiceHolds& holds;
    const aytumbo::WaveBank& waveBank;

    aytumbo::LoadedSound sound;
    PublishedObject<std::vector<float>> playableSound;
    RetiredList<std::vector<float>> retiredSounds;
    // A retired playable copy is freed this long after it was replaced (ms): far longer than any
    // block, and longer than the 2 s a voice reads from it.
    static constexpr uint32_t kRetiredSoundMs = 15000;
    double playableRate = 48000.0; // the rate of the playable copy: the rate prepare set

    aytumbo::MetalMaterial yoursMaterial;  // Yours as derived from its source; written by refreshYours
    aytumbo::MetalMaterial playedMaterial; // the one the audio thread plays; written under materialLock
    juce::SpinLock materialLock;
    bool yoursMutated = false;
    aytumbo::MetalMaterial blockYours;  // the audio thread's copy, kept when the lock is busy
    int lastWave = -1, lastSource = -1; // what refreshYours last used
    float lastStretch = -1.0f;
};
