#include "plugin/AyTumboProcessor.h"

#include "plugin/ParameterLayout.h"

AyTumboProcessor::AyTumboProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "AYTUMBO", createParameterLayout()),
      paramCache(parameters)
{
    startTimerHz(15);
}

AyTumboProcessor::~AyTumboProcessor() { stopTimer(); }

void AyTumboProcessor::prepareToPlay(double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void AyTumboProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

juce::AudioProcessorEditor* AyTumboProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

bool AyTumboProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void AyTumboProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml()) copyXmlToBinary(*xml, destData);
}

void AyTumboProcessor::setStateInformation(const void*, int) {}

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

void AyTumboProcessor::timerCallback() {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new AyTumboProcessor(); }
