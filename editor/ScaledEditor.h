#pragma once

// The plug-in's editor: one panel of fixed logical size, shown through a uniform scale so the
// window can be resized between half and double size at the panel's aspect ratio without the
// panel ever being laid out again. The scale is kept as "ui_scale" on the processor's parameter
// tree, so it travels with the project. A theme pick replaces the panel (its colours are fixed
// when it is built), later, from the message queue.
//
// Panel: constructible from Processor&, sized at construction, with a public
// std::function<void()> onLookChanged. Processor: getParameterTree() returning the
// juce::AudioProcessorValueTreeState. Message thread only.

#include "engine/dsp/Finite.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

template <class Panel, class Processor>
class ScaledEditor : public juce::AudioProcessorEditor
{
public:
    ScaledEditor(Processor& p, juce::ValueTree state) : juce::AudioProcessorEditor(p), processor(&p)
    {
        rebuildPanel();
        const int w = panel->getWidth(), h = panel->getHeight();
        // The scale is settled before any limit is set: setting the limits resizes this still
        // empty editor at once, and resized() would store that size's scale over the saved one.
        const double s = startScale(state, w, h);
        setResizable(true, true);
        setResizeLimits(w / 2, h / 2, 2 * w, 2 * h);
        if (auto* c = getConstrainer()) c->setFixedAspectRatio(double(w) / double(h));
        setSize(juce::roundToInt(s * w), juce::roundToInt(s * h));
        applyScale(); // setSize does not call resized() when the size happens not to change
    }

    ~ScaledEditor() override { panel.reset(); }

    void resized() override { applyScale(); }

    void rebuildPanel()
    {
        panel.reset();
        panel = std::make_unique<Panel>(*processor);
        // The panel that asks is the one a rebuild destroys, so the rebuild never runs inside the
        // call: it is posted, and dropped when the editor has gone in the meantime.
        panel->onLookChanged = [safe = juce::Component::SafePointer<ScaledEditor>(this)]
        {
            juce::MessageManager::callAsync(
                [safe]
                {
                    if (auto* editor = safe.getComponent())
                    {
                        editor->rebuildPanel();
                        editor->applyScale();
                    }
                });
        };
        addAndMakeVisible(*panel);
    }

    Panel* getPanel() const noexcept { return panel.get(); }

    // The first scale: the stored one, or else what fits the main display, kept within 0.5 .. 2.
    static double startScale(const juce::ValueTree& state, int w, int h)
    {
        const double stored = state.getProperty("ui_scale", 0.0);
        return juce::jlimit(0.5, 2.0, aytumbo::positiveOr(stored, displayFit(w, h)));
    }

    static double displayFit(int w, int h)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (display == nullptr) return 1.0;
        return fitScale(display->userArea, w, h);
    }

    static double fitScale(juce::Rectangle<int> userArea, int w, int h)
    {
        return std::min({1.0, 0.95 * userArea.getWidth() / w, 0.85 * userArea.getHeight() / h});
    }

private:
    void applyScale()
    {
        if (panel == nullptr || panel->getWidth() <= 0 || getWidth() <= 0) return;
        const float s = float(getWidth()) / float(panel->getWidth());
        panel->setTransform(juce::AffineTransform::scale(s));
        // Written through the tree the processor holds now: a state or kit load replaces it, and
        // a handle kept from construction would write into a tree nobody saves.
        processor->getParameterTree().state.setProperty("ui_scale", double(s), nullptr);
    }

    Processor* processor;
    std::unique_ptr<Panel> panel;
};
