#pragma once

// Shared by the lane source, wave view and wave picker tests (with RecordingPlatform): mouse
// events made by hand, and the call-out boxes the pickers open.

#include "EditorSupport.h"

#include "RecordingPlatform.h"
#include "editor/widgets/WavePicker.h"

#include <functional>
#include <vector>

// In a namespace of their own: every editor test shares one program.
namespace sourcestest
{

// A mouse event on `c` at `pos`; `dragged`: the mouse moved since it was pressed.
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<int> pos, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos.toFloat(), juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                            pos.toFloat(), now, 1, dragged);
}

// The pixels of `area` that are nearly opaque and within `tolerance` of `colour`.
inline int countNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            n += p.getAlpha() > 200 && near(p, colour, tolerance) ? 1 : 0;
        }
    return n;
}

// Every component of type T below `root`, depth first.
template <typename T>
void collect(juce::Component& root, std::vector<T*>& out)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        collect(*child, out);
    }
}

template <typename T>
std::vector<T*> findAll(juce::Component& root)
{
    std::vector<T*> out;
    collect(root, out);
    return out;
}

// The direct child of `parent` of type T at `bounds`, or null.
template <typename T>
T* childAt(juce::Component& parent, juce::Rectangle<int> bounds)
{
    for (auto* child : parent.getChildren())
        if (child->getBounds() == bounds)
            if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

// The open picker among `root`'s call-out boxes, or null.
inline WavePicker* openPicker(juce::Component& root)
{
    const auto pickers = findAll<WavePicker>(root);
    return pickers.empty() ? nullptr : pickers.back();
}

// Closes every call-out box still open (they are modal and delete themselves once closed).
struct CloseCallOutBoxes
{
    ~CloseCallOutBoxes()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runPendingMessages();
    }
};

// Counts the change gestures and value changes of one parameter while it lives.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter(juce::AudioProcessorParameter& p) : param(p) { param.addListener(this); }
    ~GestureCounter() override { param.removeListener(this); }
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& param;
    int begins = 0, ends = 0, changes = 0;
};

} // namespace sourcestest
