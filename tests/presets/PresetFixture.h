#pragma once

// Each preset test runs with HOME pointed at a fresh temporary folder of its own, so the
// content folders start empty and nothing touches the real user folders.

#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace presettest
{

class FreshHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first processor of a process unpacks the factory content into HOME: it happens
        // here, in the program's own HOME, so each test's folders start empty.
        AyTumboProcessor{};
        oldHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
        home = juce::File::createTempFile("home");
        ASSERT_TRUE(home.createDirectory());
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv("HOME", oldHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File home;

private:
    juce::String oldHome;
};

// The normalised values of a lane's parameters (every parameter for lane -2), by identifier.
inline std::map<juce::String, float> normalisedValues(AyTumboProcessor& p, int lane)
{
    std::map<juce::String, float> values;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param))
            if (lane == -2 || AyTumboProcessor::laneOfParam(ranged->getParameterID()) == lane)
                values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

// Gives every parameter of the lane a different value away from its default.
inline void scrambleLane(AyTumboProcessor& p, int lane, juce::Random& random)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param))
            if (AyTumboProcessor::laneOfParam(ranged->getParameterID()) == lane)
                ranged->setValueNotifyingHost(random.nextFloat());
}

inline float normalised(AyTumboProcessor& p, const char* id)
{
    return p.getParameterTree().getParameter(id)->getValue();
}

inline float realValue(AyTumboProcessor& p, const char* id)
{
    auto* param = p.getParameterTree().getParameter(id);
    return param->convertFrom0to1(param->getValue());
}

inline juce::File writeText(const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText(text);
    return file;
}

// Suites of the areas below share the fixture.
class ContentFolders : public FreshHome {};
class LanePresetFiles : public FreshHome {};
class LaneHistories : public FreshHome {};
class LaneMutation : public FreshHome {};

// Counts what the host and the editor are told.
struct HostWatch : juce::AudioProcessorListener
{
    int begins = 0, ends = 0, changes = 0, open = 0, maxOpen = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
    {
        ++begins;
        maxOpen = std::max(maxOpen, ++open);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
    {
        ++ends;
        --open;
    }
};

} // namespace presettest
