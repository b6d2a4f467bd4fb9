#include "ClicksCommand.h"

#include "AudioThread.h"
#include "FakeInput.h"
#include "HostLoop.h"
#include "PluginLoader.h"
#include "ScreenGrab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace aytumbo::host
{
namespace
{

constexpr int kPanelWidth = 1780, kPanelHeight = 1082;
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Time the editor gets at least to appear before the first step, and at most; the time between
// a click's parts; the least time the editor gets to answer a click.
constexpr int kSettleMs = 1500, kLongestWaitMs = 30000, kPressMs = 80, kAnswerMs = 350;

int fail(const juce::String& message)
{
    std::cerr << "error: " << message << "\n";
    return 1;
}

juce::String dbText(double level)
{
    return juce::String(20.0 * std::log10(std::max(level, 1e-9)), 1);
}

// Renders `ms` of audio with no MIDI of the host's own and prints what came out.
void render(juce::AudioPluginInstance& plugin, AudioThread& audio, int ms)
{
    const int total = int(std::lround(ms * kRate / 1000.0));
    const int channels = std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    std::vector<float> left;
    left.reserve(size_t(total));
    audio.run(
        [&]
        {
            juce::AudioBuffer<float> block(channels, kBlock);
            juce::MidiBuffer midi;
            for (int start = 0; start < total; start += kBlock)
            {
                const int n = std::min(kBlock, total - start);
                juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), channels, n);
                view.clear();
                midi.clear();
                plugin.processBlock(view, midi);
                left.insert(left.end(), view.getReadPointer(0), view.getReadPointer(0) + n);
            }
        });
    double peak = 0.0, squares = 0.0;
    int crossings = 0, onset = -1;
    for (size_t i = 0; i < left.size(); ++i)
    {
        const double x = left[i];
        peak = std::max(peak, std::abs(x));
        squares += x * x;
        if (onset < 0 && std::abs(x) > 0.001) onset = int(i);
        if (i > 0 && (left[i - 1] < 0.0f) != (x < 0.0)) ++crossings;
    }
    const double seconds = left.size() / kRate;
    std::cout << "render peak_db=" << dbText(peak)
              << " rms_db=" << dbText(std::sqrt(squares / std::max<size_t>(left.size(), 1)))
              << " zcr=" << juce::String(crossings / std::max(seconds, 1e-9), 0)
              << " onset_ms=" << juce::String(onset < 0 ? -1.0 : onset * 1000.0 / kRate, 1) << "\n";
}

void printParams(juce::AudioPluginInstance& plugin)
{
    juce::String values;
    for (auto* p : plugin.getParameters()) values << juce::String(p->getValue(), 6) << ";";
    std::cout << "params " << juce::String::toHexString(values.hashCode64()) << "\n";
}

// One parameter's normalised value and its text, as a host's box shows it.
void printParam(juce::AudioPluginInstance& plugin, const juce::String& id)
{
    auto* p = findParameter(plugin, id);
    if (p == nullptr)
    {
        std::cerr << "error: no parameter with id " << id << "\n";
        return;
    }
    std::cout << "param id=" << id << " value=" << juce::String(p->getValue(), 7) << " text=\""
              << p->getText(p->getValue(), 1024) << "\"\n";
}

void printState(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    std::cout << "state " << juce::String::toHexString(state.toBase64Encoding().hashCode64()) << "\n";
}

// Writes a PNG of what the screen shows over the editor's window (a menu over it too).
void grabWindow(juce::AudioProcessorEditor* editor, const juce::File& file)
{
    juce::String error = "the plug-in has no editor";
    const auto image = editor != nullptr ? grabWindowOf(*editor, error) : juce::Image();
    if (!image.isValid() || !writePng(image, file, error)) std::cerr << "error: " << error << "\n";
}

// A left click at window pixels (x, y), answered: the server has delivered the release to the
// plug-in's window before fakePointerButton returns, and the loop then hands the plug-in that
// event and everything its answer posts.
void click(int x, int y)
{
    fakePointerMove(x, y);
    runLoopFor(kPressMs);
    fakePointerButton(true);
    runLoopFor(kPressMs);
    fakePointerButton(false);
    runLoopFor(kAnswerMs);
    runLoopUntilIdle();
}

// Keys typed, answered as a click is.
void typed(const std::function<bool()>& press)
{
    if (!press()) std::cerr << "error: a key the keyboard does not have\n";
    runLoopFor(kAnswerMs);
    runLoopUntilIdle();
}

// The steps as actions; false with `error` set for a step it does not know.
bool parseSteps(const juce::StringArray& steps, juce::AudioPluginInstance& plugin, AudioThread& audio,
                std::function<juce::AudioProcessorEditor*()> editor,
                std::vector<std::function<void()>>& actions, juce::String& error)
{
    for (const auto& step : steps)
    {
        const auto kind = step.upToFirstOccurrenceOf(":", false, false);
        const auto numbers =
            juce::StringArray::fromTokens(step.fromFirstOccurrenceOf(":", false, false), ",", "");
        if (kind == "click" && numbers.size() == 2)
            actions.push_back([x = numbers[0].getIntValue(), y = numbers[1].getIntValue()] { click(x, y); });
        else if (kind == "wait" && numbers.size() == 1)
            actions.push_back([ms = std::max(0, numbers[0].getIntValue())] { runLoopFor(ms); });
        else if (kind == "render" && numbers.size() == 1 && numbers[0].getIntValue() > 0)
            actions.push_back([&plugin, &audio, ms = numbers[0].getIntValue()]
                              { render(plugin, audio, ms); });
        else if (kind == "type" && step.length() > 5)
            actions.push_back([text = step.substring(5).toStdString()]
                              { typed([&] { return fakeType(text); }); });
        else if (kind == "key" && step.length() > 4)
            actions.push_back([name = step.substring(4).toStdString()]
                              { typed([&] { return fakeKeyTap(name); }); });
        else if (kind == "grab" && step.length() > 5)
            actions.push_back([editor, file = juce::File::getCurrentWorkingDirectory().getChildFile(
                                           step.substring(5))] { grabWindow(editor(), file); });
        else if (kind == "param" && step.length() > 6)
            actions.push_back([&plugin, id = step.substring(6)] { printParam(plugin, id); });
        else if (step == "params")
            actions.push_back([&plugin] { printParams(plugin); });
        else if (step == "state")
            actions.push_back([&plugin] { printState(plugin); });
        else
        {
            error = "unknown step " + step;
            return false;
        }
    }
    return true;
}

} // namespace

int runClicks(const juce::File& bundle, const juce::StringArray& steps)
{
    ignoreXErrors();
    if (!openFakeInput()) return fail("no X display with the XTest extension");
    juce::String error;
    auto loaded = loadPlugin(bundle, kRate, kBlock, error);
    if (loaded.instance == nullptr) return fail(error);
    auto& plugin = *loaded.instance;
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails(kRate, kBlock);
    plugin.prepareToPlay(kRate, kBlock);

    AudioThread audio;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<std::function<void()>> actions;
    if (!parseSteps(
            steps, plugin, audio, [&editor] { return editor.get(); }, actions, error))
        return fail(error);

    editor.reset(plugin.createEditorIfNeeded());
    if (editor == nullptr) return fail("the plug-in has no editor");
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(juce::ComponentPeer::windowHasDropShadow);
    editor->setVisible(true);
    editor->setSize(kPanelWidth, kPanelHeight);

    // The clicks land where they should once the plug-in's window shows at the panel's size.
    const bool shown = runLoopUntil(
        kSettleMs,
        [&]
        {
            auto* peer = editor->getPeer();
            return peer != nullptr && showsEmbeddedWindow(peer->getNativeHandle(), kPanelWidth, kPanelHeight);
        },
        kLongestWaitMs);
    runLoopUntilIdle();
    if (shown)
        for (auto& action : actions) action();

    editor.reset(); // the editor goes before the plug-in that made it
    plugin.releaseResources();
    closeFakeInput();
    if (!shown)
        return fail("the editor's window never showed at " + juce::String(kPanelWidth) + " x " +
                    juce::String(kPanelHeight));
    std::cout << "ignored X errors: " << ignoredXErrorCount() << "\n";
    return 0;
}

} // namespace aytumbo::host
