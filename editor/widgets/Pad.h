#pragma once

// A lane's X/Y square: the dot between the four corner sounds A B (top) and C D (bottom). A drag
// moves the dot, as one change gesture on each of x and y; with REC on, a drag draws a path
// instead, which the processor loops as the lane's Recorded motion. The panel's timer keeps the
// display fields (the values shown, where motion has put the dot, the stored path) through
// refresh(). Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class AyTumboProcessor;

class Pad : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float kMargin = 8.0f; // the dot's centre stays this far inside the edges

    // `lane` 0..4; the ids name the lane's x and y parameters (both must exist); `cornerWords`
    // says what sits at the corners, for the tooltip.
    Pad(AyTumboProcessor& processor, int lane, const juce::String& xId, const juce::String& yId,
        juce::Colour colour, const juce::String& cornerWords);
    ~Pad() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // A point of the pad in unit coordinates (each clamped to 0..1, v = 0 at the top) and back.
    juce::Point<float> toUnit(juce::Point<float> local) const;
    juce::Point<float> fromUnit(juce::Point<float> unit) const;

    // REC on or off (the REC button); switching off drops a path being drawn. Repaints.
    void setRecording(bool on);

    // Reads the values, the moved dot, the lane's motion shape and its stored path from the
    // processor; keeps and repaints them when they differ from what is shown. True when it did.
    bool refresh();
    // Drops the stored path shown, so the next refresh reads it again (a loaded preset or state
    // may have brought a new one while the shape stayed Recorded).
    void forgetShownPath()
    {
        if (path.empty()) return;
        path.clear();
        repaint(); // the next tick may find no new path and would leave the old one drawn
    }

    AyTumboProcessor* processor;
    int lane;
    juce::RangedAudioParameter *xParam, *yParam;
    juce::Colour colour;
    float lastX = -1.0f, lastY = -1.0f;     // the values shown at the last repaint
    bool recording = false;                 // REC is on: the next drag draws a path
    bool moving = false;                    // motion moves the dot
    bool showPath = false;                  // the lane's motion shape is Recorded
    juce::Point<float> live;                // where motion has put the dot, 0..1
    std::vector<juce::Point<float>> points; // the path being drawn, unit coordinates
    std::vector<juce::Point<float>> path;   // the stored path as shown (64 points) or empty
    std::function<void()> onRecorded;       // after every drawing gesture ends

private:
    void setDot(juce::Point<float> unit);
    void endDotGesture();
    void finishRecording();
    void paintPath(juce::Graphics&) const;
    void paintDot(juce::Graphics&) const;

    juce::RangedAudioParameter* motionParam; // the lane's motion shape
    bool dotGestureOpen = false;             // a dot drag holds a change gesture on x and y until release

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Pad)
};
