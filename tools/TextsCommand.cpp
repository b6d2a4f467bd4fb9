#include "TextsCommand.h"

#include "PluginLoader.h"

#include <iostream>
#include <vector>

namespace aytumbo::host
{
namespace
{

constexpr int kContinuousValues = 1001; // evenly spaced normalised values 0, 0.001 .. 1
constexpr int kMaxSteps = 100000;       // a discrete parameter with more is checked like a continuous one
constexpr float kKeptValue = 0.37f;     // away from both ends and from every default
const juce::String kUnreadable = "?";   // no word and no number any parameter reads

juce::String quoted(const juce::String& text)
{
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

// Every step of a discrete parameter, else evenly spaced values over 0..1.
std::vector<float> valuesToCheck(juce::AudioProcessorParameter& p)
{
    const int steps = p.getNumSteps();
    const int count = p.isDiscrete() && steps >= 2 && steps <= kMaxSteps ? steps : kContinuousValues;
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(float(i) / float(count - 1));
    return values;
}

// kKeptValue, on a step of a discrete parameter.
float keptValueOf(juce::AudioProcessorParameter& p)
{
    const auto values = valuesToCheck(p);
    const auto last = float(values.size() - 1);
    return values[size_t(juce::roundToInt(kKeptValue * last))];
}

juce::String textOf(juce::AudioProcessorParameter& p, float value)
{
    return p.getText(value, 1024);
}

// The line of one parameter; `failed` counts the values whose text reads back as another.
juce::String checkParameter(juce::AudioProcessorParameter& p, int& failed)
{
    failed = 0;
    juce::String firstFailure;
    const auto values = valuesToCheck(p);
    for (float v : values)
    {
        const auto shown = textOf(p, v);
        const auto readBack = textOf(p, p.getValueForText(shown));
        if (readBack == shown) continue;
        if (failed++ == 0) firstFailure = shown + " -> " + readBack;
    }

    // The plug-in answers an unreadable text with the value it holds.
    const float kept = keptValueOf(p);
    p.setValue(kept);
    const bool keeps = textOf(p, p.getValueForText(kUnreadable)) == textOf(p, kept);
    p.setValue(p.getDefaultValue());

    auto line = "texts[" + juce::String(p.getParameterIndex()) + "]: id=" + parameterIdOf(p) +
                " name=" + quoted(p.getName(1024)) + " values=" + juce::String(int(values.size())) +
                " failed=" + juce::String(failed) + " keeps=" + (keeps ? "yes" : "no");
    if (failed > 0) line += " first=" + quoted(firstFailure);
    return line;
}

// One typed text, read as a host's box reads it (getParamValueByString) with the parameter at its
// default value; the plug-in is not changed.
juce::String typedLine(juce::AudioProcessorParameter& p, const juce::String& typed)
{
    p.setValue(p.getDefaultValue());
    const float value = p.getValueForText(typed);
    return "typed: id=" + parameterIdOf(p) + " text=" + quoted(typed) +
           " before=" + quoted(textOf(p, p.getDefaultValue())) + " value=" + juce::String(value, 7) +
           " shows=" + quoted(textOf(p, value));
}

} // namespace

int runTexts(const juce::File& bundle, const TextsOptions& options)
{
    juce::String error;
    auto loaded = loadPlugin(bundle, 48000.0, 512, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    int checked = 0, failedParameters = 0;
    for (auto* p : loaded.instance->getParameters())
    {
        if (isMidiControllerMapping(*p)) continue;
        int failed = 0;
        std::cout << checkParameter(*p, failed) << "\n";
        ++checked;
        if (failed > 0) ++failedParameters;
    }
    std::cout << "texts.parameters: " << checked << "\n"
              << "texts.failedParameters: " << failedParameters << "\n";

    for (const auto& [id, typed] : options.typed)
    {
        auto* parameter = findParameter(*loaded.instance, id);
        if (parameter == nullptr)
        {
            std::cerr << "error: no parameter with id " << id << "\n";
            return 1;
        }
        std::cout << typedLine(*parameter, typed) << "\n";
    }
    return failedParameters == 0 ? 0 : 1;
}

} // namespace aytumbo::host
