#include "plugin/AyTumboProcessor.h"

#include "editor/panel/AyTumboPanel.h"
#include "editor/ScaledEditor.h"
#include "engine/dsp/SampleRate.h"
#include "plugin/ParameterLayout.h"

using namespace aytumbo;

AyTumboProcessor::AyTumboProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "AYTUMBO", createParameterLayout()), paramCache(parameters),
      sampleSlots(link(), voiceHolds), metalYours(link(), voiceHolds, waveBank)
{
    installFactoryContentOnce();
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            paramSpecs.push_back(paramSpec(*ranged));

    pattern = seq::defaultPattern();
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const LaneIds& ids = kLaneIds[lane];
        const char* motion[5] = {ids.x, ids.y, ids.motion, ids.motionRate, ids.motionDepth};
        for (int k = 0; k < 5; ++k) laneMotionParams[lane][k] = paramCache.ref(motion[k]);
        dotX[lane] = paramValue(ids.x);
        dotY[lane] = paramValue(ids.y);
        const char* env[4] = {ids.envAttack, ids.envDecay, ids.envSustain, ids.envRelease};
        for (int k = 0; k < 4; ++k) laneEnvParams[lane][k] = paramCache.ref(env[k]);
        for (int e = 0; e < kNumSendEffects; ++e) sendParams[lane][e] = paramCache.ref(ids.sends[e]);
    }

    buildWaveBank(waveBank);
    materialWaves(); // the process-wide families are built here, on the message thread
    normalisedWaves = buildNormalisedWaves(waveBank);
    metalYours.startYours();

    startTimerHz(15);
}

AyTumboProcessor::~AyTumboProcessor()
{
    stopTimer();
}

void AyTumboProcessor::prepareToPlay(double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host may hand us nonsense; every unit below derives coefficients from the rate, and this
    // is the rate they settle on themselves, so the processor's own timing agrees with them.
    sampleRate = validRate(newSampleRate);
    const size_t work = size_t(std::max(maximumExpectedSamplesPerBlock, kMinWorkSize));

    sequencerMidi.ensureSize(8192);
    rngState = 0x2545F491u;
    master.reset();
    for (auto& limiter : laneLimiters) limiter.prepare(sampleRate);

    metalLane.prepare(sampleRate);
    bodyLane.prepare(sampleRate);
    machineLane.prepare(sampleRate);
    waveFile.forgetUse(); // the voices are idle: no frames are being read
    snareLane.prepare(sampleRate);
    hatLane.prepare(sampleRate);

    for (auto& env : laneEnvelopes) env.prepare(sampleRate);

    for (auto* buffer : {&snareLeft, &snareRight, &machineLeft, &machineRight}) buffer->assign(work, 0.0f);
    masterGrind.prepare(sampleRate);

    // The bus starts on the current settings instead of gliding from its own defaults.
    fxBus.setParams(effectSettings());
    fxBus.prepare(sampleRate, int(work));
    for (int e = 0; e < kNumSendEffects; ++e)
    {
        sendLeft[e].assign(work, 0.0f);
        sendRight[e].assign(work, 0.0f);
    }
    fxMonoLeft.assign(work, 0.0f);
    fxMonoRight.assign(work, 0.0f);
    for (int lane = 0; lane < kNumLanes; ++lane)
        for (int e = 0; e < kNumSendEffects; ++e) sendLevels[lane][e] = sendParams[lane][e]->get();
    sendSmoothing = float(1.0 - std::exp(-1.0 / (0.003 * sampleRate)));
    for (auto* buffer : {&bodyBuffer, &hatBuffer, &metalBuffer}) buffer->assign(work, 0.0f);
    sampleSlots.prepare(sampleRate, work);

    // A lane restored muted must not leak its first 5 ms: the mute gains start at their targets.
    bool anySolo = false;
    for (const auto& ids : kLaneIds) anySolo = anySolo || paramValue(ids.solo) > 0.5f;
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const LaneIds& ids = kLaneIds[lane];
        const bool silent = paramValue(ids.mute) > 0.5f || (anySolo && paramValue(ids.solo) < 0.5f);
        muteGains[lane] = silent ? 0.0f : 1.0f;
    }

    // The players were reset and the METAL voices dropped their pointers into the loaded sound
    // above: nothing retired so far is held any more.
    voiceHolds.holdNothing();

    // The loaded sound is played at the new rate from the first block: an offline render may
    // start before any timer tick.
    metalYours.prepare(sampleRate);

    // Content derived from parameters (the Yours material) otherwise follows on the next timer
    // tick; a host that sets parameters and renders at once must hear them from the first note.
    runMaintenance();
}

void AyTumboProcessor::releaseResources()
{
    // No block runs: the voices may be reset here as prepare resets them.
    sampleSlots.resetPlayers();
    metalLane.dropThroughSound();
    voiceHolds.holdNothing();
}

juce::AudioProcessorEditor* AyTumboProcessor::createEditor()
{
    // The editor shares the parameter tree (not a copy): the scale it stores is saved with the state.
    return new ScaledEditor<AyTumboPanel, AyTumboProcessor>(*this, parameters.state);
}

bool AyTumboProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void AyTumboProcessor::setEditorNotify(std::function<void()> fn)
{
    const juce::ScopedLock lock(contentLock);
    editorNotify = std::move(fn);
}

void AyTumboProcessor::notifyEditor()
{
    // Called under the lock so a panel that clears the call-back waits for a call in progress.
    const juce::ScopedLock lock(contentLock);
    if (editorNotify) editorNotify();
}

void AyTumboProcessor::setParam(const juce::String& id, float value)
{
    if (auto* p = parameters.getParameter(id))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost(p->convertTo0to1(value));
        p->endChangeGesture();
    }
}

seq::Pattern AyTumboProcessor::copyPattern() const
{
    return seq::copyPattern(pattern, patternLock);
}

void AyTumboProcessor::editPattern(const std::function<void(seq::Pattern&)>& edit)
{
    seq::editPattern(pattern, patternLock, edit);
}

void AyTumboProcessor::runMaintenance()
{
    {
        // A load that is replacing the parameters derives Yours itself once they are in place.
        const juce::ScopedLock lock(contentLock);
        if (!heldParams.has_value()) metalYours.refreshIfSourceMoved();
    }
    sampleSlots.freeRetiredSamples(juce::Time::getMillisecondCounter());
    metalYours.freeRetiredSounds(juce::Time::getMillisecondCounter());

    const juce::ScopedLock lock(contentLock);
    waveFile.publishPending();
}

ProcessorLink AyTumboProcessor::link()
{
    return {contentLock, paramCache, [this](const juce::String& id, float value) { setParam(id, value); },
            [this] { notifyEditor(); }};
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AyTumboProcessor();
}
