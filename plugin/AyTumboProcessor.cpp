#include "plugin/AyTumboProcessor.h"

AyTumboProcessor::AyTumboProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

AyTumboProcessor::~AyTumboProcessor() { stopTimer(); }

void AyTumboProcessor::prepareToPlay(double, int) {}

void AyTumboProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* AyTumboProcessor::createEditor() { return new juce::GenericAudioProcessorEditor(*this); }

bool AyTumboProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new AyTumboProcessor(); }
