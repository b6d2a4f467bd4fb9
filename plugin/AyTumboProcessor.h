#pragma once

#include "engine/body/BodyLane.h"
#include "engine/fx/FxBus.h"
#include "engine/mix/Grind.h"
#include "engine/hihat/HatLane.h"
#include "engine/envelope/LaneEnvelope.h"
#include "engine/mix/LaneLimiter.h"
#include "engine/machine/MachineLane.h"
#include "engine/mix/MasterStage.h"
#include "engine/waves/MaterialWaves.h"
#include "engine/metal/MetalLane.h"
#include "engine/metal/MetalMaterial.h"
#include "engine/envelope/NoteEvent.h"
#include "engine/snare/SnareLane.h"
#include "engine/waves/WaveBank.h"
#include "library/presets/LaneHistory.h"
#include "library/state/ParamState.h"
#include "library/state/StateSections.h"
#include "library/state/StateText.h"
#include "plugin/ContentLibrary.h"
#include "plugin/KitGenerator.h"
#include "plugin/LaneIds.h"
#include "plugin/LaneRandomRanges.h"
#include "plugin/LaneSampleSlots.h"
#include "plugin/MetalSound.h"
#include "plugin/ParamCache.h"
#include "plugin/WaveFileFrames.h"
#include "seq/Motion.h"
#include "seq/MotionPath.h"
#include "seq/Pattern.h"
#include "seq/Transport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The instrument's processor: the one object a host creates through the VST3 wrapper. It owns the
// parameter tree, every sound unit, the pattern, the motion state and all work buffers.
//
// Threads: construction, destruction, the timer and editor actions run on the message thread;
// prepareToPlay on a host thread while processing is stopped; processBlock on the audio thread.
// Content shared between the message thread, host threads and the timer is guarded by
// `contentLock`, which the audio thread never takes.
//
// The audio callback is split by role: AudioCallback.cpp (the block's order of work and the MIDI
// walk), LaneOutput.cpp (envelopes, guard, limiters, mute/solo, mix), HitBuilders.cpp (the hit
// records of each lane from its parameters).
class AyTumboProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    AyTumboProcessor();
    ~AyTumboProcessor() override;

    const juce::String getName() const override { return "Ay Tumbo"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    // Drops every voice's hold on a lane sample or the loaded sound, as prepare does, so that
    // what was replaced can be freed while the host renders nothing.
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return tailSeconds.load(); }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Init"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The current raw value of a parameter, from any thread. `id` must be a literal (or come from
    // the LaneIds tables): reads are keyed by its address.
    float paramValue(const char* id) noexcept { return paramCache.value(id); }

    // The editor's refresh call-back: set by the panel when it opens, cleared when it closes.
    // The processor calls it on the thread that made a change the editor must show.
    void setEditorNotify(std::function<void()> fn);
    void notifyEditor();

    // The lane samples of BODY, SNARE and HIHAT, and METAL's Yours material with its loaded
    // sound: the classes that hold them, their data, locks and thread handoff. The editor talks
    // to them through these.
    LaneSampleSlots& laneSamples() noexcept { return sampleSlots; }
    MetalSound& metalSound() noexcept { return metalYours; }

    // The 15 Hz maintenance the timer runs: refreshes Yours when its source moved and frees
    // retired objects once they are old enough, and publishes wave frames that were waiting for
    // their buffer to go quiet. Message thread.
    void runMaintenance();

    // Sets a parameter to a real value as a host sees automation: one change gesture around a
    // notifying set. Nothing happens for an identifier that names no parameter. Message thread.
    // Every programmatic change of a parameter goes through here.
    void setParam(const juce::String& id, float value);

    // ---- the content library: lane presets, banks, kits, their names and the lanes' undo
    // histories. library() is what the editor talks to; the calls below forward to it (their
    // comments are in ContentLibrary.h). Lanes are 0..4.
    ContentLibrary& library() noexcept { return contentLibrary; }
    static juce::String laneName(int lane); // "BODY" .. "HIHAT", the lane clamped to 0..4
    static juce::File laneFolder(int lane); // the lane's User bank, the lane clamped to 0..4
    static int laneOfParam(const juce::String& identifier); // -1 (global) or 0..4
    juce::File bankFolder(int lane) const { return contentLibrary.bankFolder(lane); }
    juce::StringArray listBanks(int lane) const { return contentLibrary.listBanks(lane); }
    bool setBank(int lane, const juce::String& name) { return contentLibrary.setBank(lane, name); }
    juce::Array<juce::File> listLanePresets(int lane) const { return contentLibrary.listLanePresets(lane); }
    std::unique_ptr<juce::XmlElement> lanePresetXml(int lane) { return contentLibrary.lanePresetXml(lane); }
    bool saveLanePreset(int lane, const juce::String& name)
    {
        return contentLibrary.saveLanePreset(lane, name);
    }
    bool loadLanePreset(int lane, const juce::File& file)
    {
        return contentLibrary.loadLanePreset(lane, file);
    }
    bool applyLanePreset(int lane, const juce::XmlElement& preset, const juce::String& name)
    {
        return contentLibrary.applyLanePreset(lane, preset, name);
    }
    void initLane(int lane) { contentLibrary.initLane(lane); }
    juce::String lanePresetName(int lane) const { return contentLibrary.lanePresetName(lane); }
    juce::String laneBankName(int lane) const { return contentLibrary.laneBankName(lane); }
    void pushLaneHistory(int lane) { contentLibrary.pushLaneHistory(lane); }
    bool undoLane(int lane) { return contentLibrary.undoLane(lane); }
    void clearLaneHistories() { contentLibrary.clearLaneHistories(); }
    bool saveKit(const juce::String& name) { return contentLibrary.saveKit(name); }
    bool loadKit(const juce::File& file) { return contentLibrary.loadKit(file); }
    juce::String currentKitName() const { return contentLibrary.currentKitName(); }

    // {id, real value} of every parameter of the lane, in the parameter layout's order.
    aytumbo::LaneSnapshot laneSnapshot(int lane) const;

    // ---- MUTATE, lane by lane (LaneMutation.cpp; undoLane is the library's). Message thread only.
    // Pushes the lane's history, then moves the parameters of laneRandomRanges(lane) at random
    // within their windows, one gesture each; amount 0..1 (the editor passes 0.6, 0.2 with
    // Shift). Tunes move by whole semitones within +-12 * amount. METAL then mutates Yours.
    // Nothing happens for a lane outside 0..4.
    void randomizeLane(int lane, float amount);

    // ---- METAL's Yours material and loaded sound: forwards to metalSound() (MetalSound.h).
    void refreshYours() { metalYours.refreshYours(); }
    void publishMaterial(const aytumbo::MetalMaterial& m) { metalYours.publishMaterial(m); }
    aytumbo::MetalMaterial getPlayedMaterial() { return metalYours.getPlayedMaterial(); }
    void mutateYours(int kind, float amount) { metalYours.mutateYours(kind, amount); }
    bool undoMutate() { return metalYours.undoMutate(); }
    void resetYours() { metalYours.resetYours(); }
    bool isYoursMutated() { return metalYours.isYoursMutated(); }
    bool loadSoundFile(const juce::File& file) { return metalYours.loadSoundFile(file); }
    bool loadSound(const std::vector<float>& mono, double rate, const juce::String& name,
                   const juce::String& path)
    {
        return metalYours.loadSound(mono, rate, name, path);
    }
    void setSoundExcerpt(const std::vector<float>& samples, double rate)
    {
        metalYours.setSoundExcerpt(samples, rate);
    }
    void rebuildSound() { metalYours.rebuildSound(); }
    void dropPlayableSound() { metalYours.dropPlayableSound(); }
    void forgetSound() { metalYours.forgetSound(); }
    void writeSoundXml(juce::XmlElement& element) { metalYours.writeSoundXml(element); }
    void readSoundXml(const juce::XmlElement& element) { metalYours.readSoundXml(element); }
    juce::String yoursSourceText() { return metalYours.yoursSourceText(); }
    aytumbo::LoadedSound loadedSound() { return metalYours.loadedSound(); }
    size_t playableSoundLength() { return metalYours.playableSoundLength(); }
    size_t retiredSoundCount() { return metalYours.retiredSoundCount(); }
    void freeRetiredSounds(uint32_t nowMs) { metalYours.freeRetiredSounds(nowMs); }

    // ---- kit files and the factory content (KitActions.cpp; saving and loading a kit is the library's).
    // Message thread.
    static juce::File kitsFolder();                                    // the Presets root/"KITS"
    static juce::Array<juce::File> listKits();                         // factory kits, then the user's
    static juce::Array<juce::File> listKitFiles(const juce::File& folder); // "*.atkit", natural order
    // Unpacks the built-in factory files that are missing below presetsRoot; the number written,
    // -1 for an archive without entries. The constructor runs it once per process.
    static int installFactoryContent(const juce::File& presetsRoot);

    // ---- MACHINE wave frames from a sound file (WaveFileLoad.cpp). Message thread.
    // The user's load: reads the first 20 s of the file, cuts frames and installs them. False,
    // changing nothing, when the file gives no frames.
    bool loadWaveFile(const juce::File& file);
    // Publishes the frames (see WaveFileFrames), selects them with "m_wave" 95 and, when no corner
    // plays "From file" yet, puts it on the corner nearest the MACHINE dot (one gesture each).
    // Nothing happens for no frames.
    void installWaveFileFrames(const std::vector<float>& frames, int frameCount, const juce::String& name,
                               const juce::String& path, double hz);
    // "No file loaded", or the name in quotes, the frame count and the pitch ("(no pitch)").
    juce::String waveFileText() const;
    // Frames of the MACHINE wave loaded from a sound file ("m_wave" 95 plays them), pending ones
    // included; 0 while none are loaded.
    int waveFileFrameCount() const;
    // The 16 frames of the MACHINE wave blended from the corners at the lane's dot, or nothing
    // (frameCount 0) when no corner plays a wave.
    std::vector<float> machineMorphFrames(int& frameCount);
    // The frames one MACHINE material plays: 16 for a family, the loaded frames or one bank wave
    // for "From file", nothing for the textures.
    std::vector<float> materialFrames(int material, int& frameCount);

    // ---- the pattern (message thread): whole copies out, edits as closures under the lock
    aytumbo::seq::Pattern copyPattern() const;
    void editPattern(const std::function<void(aytumbo::seq::Pattern&)>& edit);

    // ---- the dots
    // The lane's dot as the audio thread last moved it; true while motion moves it. lane 0..4.
    bool laneDot(int lane, float& x, float& y) const;
    // Stores a drawn gesture (at least 2 points) as the lane's recorded path and switches the lane
    // to "Recorded", raising its depth to 1. Message thread.
    void setMotionPath(int lane, const std::vector<juce::Point<float>>& points);
    // The 64 recorded points, or an empty list when the lane has no recorded path.
    std::vector<juce::Point<float>> motionPath(int lane) const;

    // ---- transport
    void setClockRunning(bool shouldRun) noexcept { clockRunning.store(shouldRun); }
    bool isClockRunning() const noexcept { return clockRunning.load(); }
    bool isPlaying() const noexcept { return playing.load(); }
    int currentStep(int lane) const noexcept { return currentSteps[juce::jlimit(0, 4, lane)].load(); }

    // ---- the kit generator: its options, GENERATE and its undo. kitGenerator() is what the
    // editor talks to; the calls below forward to it (comments in KitGenerator.h).
    KitGenerator& kitGenerator() noexcept { return generator; }
    int generate(int seed) { return generator.generate(seed); }
    void undoGenerate() { generator.undoGenerate(); }
    const juce::MemoryBlock& getGenerateUndoState() const noexcept
    {
        return generator.getGenerateUndoState();
    }
    std::unique_ptr<aytumbo::seq::KitWriter> makeKitWriter() { return generator.makeKitWriter(); }

    // ---- lane samples: forwards to laneSamples() (LaneSampleSlots.h).
    bool loadLaneSample(int lane, const juce::File& file) { return sampleSlots.loadLaneSample(lane, file); }
    void installSample(int slot, std::unique_ptr<aytumbo::LaneSample> sample, const juce::String& name)
    {
        sampleSlots.installSample(slot, std::move(sample), name);
    }
    void writeSampleXml(int slot, juce::XmlElement& element) { sampleSlots.writeSampleXml(slot, element); }
    void readSampleXml(int slot, const juce::XmlElement& element)
    {
        sampleSlots.readSampleXml(slot, element);
    }
    juce::String laneSampleName(int lane) { return sampleSlots.laneSampleName(lane); }
    uint32_t laneSampleGeneration(int lane) { return sampleSlots.laneSampleGeneration(lane); }
    std::vector<float> laneSampleOverview(int lane, int n) { return sampleSlots.laneSampleOverview(lane, n); }
    std::vector<float> laneWaveFrame(int lane) { return sampleSlots.laneWaveFrame(lane); }
    // The lane's Wave frame when its source is Wave, else null. Any thread.
    const float* laneWave(int lane) noexcept;
    const aytumbo::LaneSample* laneSample(int lane) noexcept { return sampleSlots.laneSample(lane); }
    void freeRetiredSamples(uint32_t nowMs) { sampleSlots.freeRetiredSamples(nowMs); }
    size_t retiredSampleCount() { return sampleSlots.retiredSampleCount(); }

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    // Largest number of note events one block queues for the lane envelopes.
    static constexpr int kMaxNoteEvents = 512;
    // Work buffers are sized for at least this many samples, so ordinary blocks never allocate.
    static constexpr int kMinWorkSize = 8192;

private:
    void timerCallback() override { runMaintenance(); }
    // Runs installFactoryContent on the Presets root the first time it is called in the process.
    static void installFactoryContentOnce();

    // ---- the lane sound data inside a lane preset, one pair per kind (LanePresetContent.cpp)
    void writePresetSoundData(int lane, juce::XmlElement& preset);
    void readPresetSoundData(int lane, const juce::XmlElement& preset);
    void writePresetSample(int slot, juce::XmlElement& preset);
    void readPresetSample(int slot, const juce::XmlElement& preset);
    void writePresetYours(juce::XmlElement& preset);
    void readPresetYours(const juce::XmlElement& preset);
    void writePresetWave(juce::XmlElement& preset);
    void readPresetWave(const juce::XmlElement& preset);
    void mutateParamInRange(const aytumbo::RandomRange& range, float amount, juce::Random& random);
    // Installs the frames of an MWAVE element (state or preset): frames only, never "m_wave" or
    // the corners. False, changing nothing, when the element gives none. contentLock held.
    bool installWaveXml(const juce::XmlElement& mwave);
    void installWaveFrames(const aytumbo::WaveFrames& frames); // the same for frames read already

    // ---- state loads and saves (ProjectState.cpp)
    struct StateLoadOptions
    {
        bool keepUiScale = false; // a kit: the editor's scale stays what it is
        juce::String unnamedKit;  // the kit name when the document names none
    };
    // Installs an AYTUMBO document (a host's state, a kit, the generator's undo) as one step for
    // a save on any other thread. False, changing nothing, for another root.
    bool loadStateDocument(const juce::XmlElement& root, const StateLoadOptions& options);
    // Everything of a saved document but the parameters, added to `root`.
    void writeContentXml(juce::XmlElement& root);
    void writeWaveXml(juce::XmlElement& parent); // MWAVE while frames are loaded; contentLock held
    void resetYoursMutations();
    // Stores 64 points as the lane's recorded path, the flag set after the last one.
    void installMotionPath(int lane, const aytumbo::PathPoints& points);
    std::vector<aytumbo::ParamSpec> laneParamSpecs(int lane) const;

    // ---- audio callback (audio thread)
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    // Tells voiceHolds what every sample and METAL voice holds (the end of every block).
    void publishVoiceHolds() noexcept;
    void runTransport(juce::MidiBuffer& midi, int n) noexcept;
    void updateMotion(double beats) noexcept;
    struct LaneSignal
    {
        float* left;
        float* right; // null for a mono lane
    };
    LaneSignal laneSignal(int lane) noexcept;
    void growLaneBuffers(int n);
    void queueNoteEvent(int offset, int lane, int note, bool isOn) noexcept;
    void startNote(int lane, int note, int channel, float velocity, int offset) noexcept;
    void renderSegment(int from, int to) noexcept;
    // Tells waveFile which frame buffers the sounding MACHINE voices read (block start and end).
    void noteWaveFileReaders() noexcept;
    void applyLaneEnvelopes(int n) noexcept;
    void guardLanes(int n) noexcept;
    void limitLanes(int n) noexcept;
    void applyMuteSolo(int n) noexcept;
    void mixLanes(float* outLeft, float* outRight, int n) noexcept;
    void feedSends(int n) noexcept;
    aytumbo::FxParams effectSettings() noexcept;
    void runEffects(float* outLeft, float* outRight, int n) noexcept;
    float velocityGain(int lane, float velocity) noexcept;

    // Hit records of the lanes from the parameters, the dot and the note's corner selector c
    // (channel - 1). Audio thread.
    aytumbo::BodyHit makeBodyHit(int note, int c) noexcept;
    aytumbo::MetalHit makeMetalHit(int note, int c) noexcept;
    aytumbo::MachineHit makeMachineHit(int note, int c) noexcept;
    aytumbo::SnareHit makeSnareHit(int note, int c) noexcept;
    // Frame 8 of the wave family a lane's Wave source plays, or null when its source is not Wave.
    const float* sourceWaveFrame(const char* sourceId, const char* waveId) noexcept;
    aytumbo::HatHit makeHatHit(int note, int c) noexcept;

    // ---- lane samples on the audio thread (plugin/LaneSamples.cpp, plugin/HitBuilders.cpp)
    // The note of a lane whose source is Sample with a sample loaded: starts the lane's player
    // and returns true; false (nothing done) otherwise.
    bool startSampleNote(int lane, int note, float gain, int offset) noexcept;
    aytumbo::SampleHit makeSampleHit(int lane, int note, const aytumbo::LaneSample* sample) noexcept;
    // Adds the SNARE and HIHAT players' output into their lanes (BODY's goes through the growl).
    void addSamplePlayers(int n) noexcept;

    // ---- host-facing
    juce::MidiKeyboardState keyboardState;
    std::function<void()> editorNotify;
    juce::AudioProcessorValueTreeState parameters;

    // ---- sound units and their buffers
    aytumbo::MetalLane metalLane;
    aytumbo::BodyLane bodyLane;
    aytumbo::MachineLane machineLane;
    aytumbo::Grind masterGrind;
    std::vector<float> bodyBuffer, metalBuffer, machineLeft, machineRight;
    aytumbo::SnareLane snareLane;
    std::vector<float> snareLeft, snareRight;
    aytumbo::HatLane hatLane;
    std::vector<float> hatBuffer;
    aytumbo::FxBus fxBus;
    std::vector<float> sendLeft[aytumbo::kNumSendEffects], sendRight[aytumbo::kNumSendEffects];
    std::vector<float> fxMonoLeft, fxMonoRight; // effect returns when the output has one channel
    const ParamRef* sendParams[aytumbo::kNumLanes][aytumbo::kNumSendEffects] = {};

    // ---- transport and the dots
    aytumbo::seq::TransportState transport; // tempo, freeBeats, clockBeats, the previous block's states
    const ParamRef* laneMotionParams[aytumbo::kNumLanes][5] = {}; // x, y, motion, rate, depth
    float dotX[aytumbo::kNumLanes] = {}; // each lane's dot after motion; audio thread only
    float dotY[aytumbo::kNumLanes] = {};
    std::atomic<float> publishedDotX[aytumbo::kNumLanes] = {};
    std::atomic<float> publishedDotY[aytumbo::kNumLanes] = {};
    std::atomic<bool> motionActive[aytumbo::kNumLanes] = {};
    std::atomic<bool> pathRecorded[aytumbo::kNumLanes] = {};
    aytumbo::seq::AtomicPath motionPaths[aytumbo::kNumLanes];

    // ---- sequencer
    aytumbo::seq::Pattern pattern;      // what edits change, guarded by patternLock
    aytumbo::seq::Pattern audioPattern; // the audio thread's copy
    juce::SpinLock patternLock;
    std::atomic<bool> clockRunning{false};
    std::atomic<bool> playing{false};
    std::atomic<int> currentSteps[aytumbo::kNumLanes] = {-1, -1, -1, -1, -1};
    juce::MidiBuffer sequencerMidi;

    // ---- lane processing
    aytumbo::LaneEnvelope laneEnvelopes[aytumbo::kNumLanes];
    float muteGains[aytumbo::kNumLanes] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float sendLevels[aytumbo::kNumLanes][aytumbo::kNumSendEffects] = {}; // smoothed send amounts
    float sendSmoothing = 0.007f; // per-sample factor: a 3 ms time constant once prepared
    aytumbo::LaneLimiter laneLimiters[aytumbo::kNumLanes];
    aytumbo::MasterStage master; // DC filter memory (dcState), limiter gain (masterGain)

    // The block's note queue for the lane envelopes. Events that do not fit are folded per lane
    // and applied at the block's end, so a note-on never leaves its lane shut.
    aytumbo::NoteEvent noteEvents[kMaxNoteEvents];
    int noteCount = 0;
    struct Overflow
    {
        bool allOff = false;
        uint64_t on[2] = {0, 0};  // notes whose last dropped event was a note-on
        uint64_t off[2] = {0, 0}; // notes whose last dropped event was a note-off
    };
    Overflow overflow[aytumbo::kNumLanes];
    bool anyOverflow = false;

    // ---- tables, shared state
    aytumbo::WaveBank waveBank;
    aytumbo::NormalisedWaves normalisedWaves;
    aytumbo::WaveFileFrames waveFile;          // MACHINE frames from a sound file
    aytumbo::WaveFileFrames::Frames blockWave; // the audio thread's frames for this block
    double sampleRate = 48000.0;
    ParamCache paramCache;
    std::vector<aytumbo::ParamSpec> paramSpecs; // every parameter's default and range, for state reads
    const ParamRef* laneEnvParams[aytumbo::kNumLanes][4] = {}; // attack, decay, sustain, release
    uint32_t rngState = 0x2545F491u;                           // seeds the hit builders; reset by prepare
    std::atomic<double> tailSeconds{6.0};                      // effect tail estimate for the host

    // Guards names, samples, sounds, retired lists and editorNotify against the message thread,
    // host threads and the timer. Never taken on the audio thread.
    juce::CriticalSection contentLock;

    // A state load: one at a time (taken before contentLock); while it replaces the parameters,
    // the copy of the old ones that saves write; and the count of its steps, by which a save that
    // copied the live parameters without the lock sees whether a load ran meanwhile. The last two
    // under contentLock.
    juce::CriticalSection stateLoadLock;
    std::optional<juce::ValueTree> heldParams;
    uint64_t stateLoadSteps = 0;

    // Empty outside tests: a thread test sets it (through its friend) before any other thread
    // saves or loads, and runs the other side to completion when a save or a load reaches a step.
    enum class StateStep
    {
        saveCopiedParams,   // a save copied the live parameters, before its content hold
        loadReplacedParams, // a load replaced the parameters, before its second hold
    };
    std::function<void(StateStep)> stateStepProbe;
    friend struct StateStepProbeAccess;

    // The features the processor owns, each with its own data and thread handoff. They reach the
    // processor's lane content (parameters, paths, sound data) through the friend access below.
    friend class ContentLibrary;
    friend class KitGenerator;
    ContentLibrary contentLibrary{*this, contentLock};
    KitGenerator generator{*this};

    // ---- the content classes: they share contentLock and the parameter cache above
    ProcessorLink link();
    VoiceHolds voiceHolds;         // what the voices hold: retired samples and sounds wait on it
    LaneSampleSlots sampleSlots;   // the lane samples and their players
    MetalSound metalYours;         // METAL's Yours material and loaded sound

    // A delayed call from the editor (a play button's note-off) may outlive the processor.
    JUCE_DECLARE_WEAK_REFERENCEABLE(AyTumboProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AyTumboProcessor)
};
