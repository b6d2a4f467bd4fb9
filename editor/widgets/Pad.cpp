#include "editor/widgets/Pad.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "engine/dsp/Dsp.h"
#include "plugin/AyTumboProcessor.h"
#include "seq/Motion.h"

namespace
{
const juce::Colour recordRed(0xffc0443a);

// The pad's span for the unit square along one side: the side less both margins, never negative.
float span(int side)
{
    return std::max(float(side) - 2.0f * Pad::kMargin, 0.0f);
}

float unitAlong(float pixel, int side)
{
    const float s = span(side);
    return s > 0.0f ? aytumbo::clampUnit((pixel - Pad::kMargin) / s) : 0.0f;
}

bool same(float a, float b)
{
    return a == b; // a NaN is never the same
}
} // namespace

Pad::Pad(AyTumboProcessor& owner, int laneIndex, const juce::String& xId, const juce::String& yId,
         juce::Colour laneColour, const juce::String& cornerWords)
    : processor(&owner), lane(juce::jlimit(0, aytumbo::kNumLanes - 1, laneIndex)),
      xParam(owner.getParameterTree().getParameter(xId)), yParam(owner.getParameterTree().getParameter(yId)),
      colour(laneColour), motionParam(owner.getParameterTree().getParameter(aytumbo::kLaneIds[lane].motion))
{
    jassert(xParam != nullptr && yParam != nullptr && motionParam != nullptr);
    setTooltip("The vector: drag the dot between the four " + cornerWords +
               " at the corners (A B on top, C D below). MOTION moves it by itself; with REC on, draw a path "
               "here and it loops.");
}

Pad::~Pad()
{
    // The REC button this would switch off may already be gone.
    onRecorded = nullptr;
    // A drag cut short by the editor closing still ends its gestures: a host left with an open
    // gesture keeps the parameters in touch mode.
    endDotGesture();
}

juce::Point<float> Pad::toUnit(juce::Point<float> local) const
{
    return {unitAlong(local.x, getWidth()), unitAlong(local.y, getHeight())};
}

juce::Point<float> Pad::fromUnit(juce::Point<float> unit) const
{
    return {kMargin + unit.x * span(getWidth()), kMargin + unit.y * span(getHeight())};
}

void Pad::setDot(juce::Point<float> unit)
{
    // x and y run 0..1, so their normalised values are the values themselves.
    xParam->setValueNotifyingHost(unit.x);
    yParam->setValueNotifyingHost(unit.y);
}

void Pad::endDotGesture()
{
    if (!dotGestureOpen) return;
    dotGestureOpen = false;
    xParam->endChangeGesture();
    yParam->endChangeGesture();
}

void Pad::mouseDown(const juce::MouseEvent& e)
{
    if (recording)
    {
        points.clear();
        points.push_back(toUnit(e.position));
    }
    else
    {
        if (!dotGestureOpen) // a second button pressed during a drag opens no second gesture
        {
            xParam->beginChangeGesture();
            yParam->beginChangeGesture();
            dotGestureOpen = true;
        }
        setDot(toUnit(e.position));
    }
    repaint();
}

void Pad::mouseDrag(const juce::MouseEvent& e)
{
    if (dotGestureOpen)
        setDot(toUnit(e.position));
    else if (recording && !points.empty())
        points.push_back(toUnit(e.position));
    else
        return;
    repaint();
}

void Pad::mouseUp(const juce::MouseEvent&)
{
    // The drag's own kind decides, not the REC flag now: REC may have changed during the drag.
    if (dotGestureOpen)
        endDotGesture();
    else if (recording)
        finishRecording();
    else
        points.clear();
}

void Pad::finishRecording()
{
    if (points.size() > 2)
    {
        processor->setMotionPath(lane, points);
        // Show the path just stored: the panel's refresh reads the path only when none is shown,
        // so a lane already on Recorded would go on showing the old one.
        path = processor->motionPath(lane);
    }
    points.clear();
    recording = false;
    if (onRecorded) onRecorded();
    repaint();
}

void Pad::setRecording(bool on)
{
    recording = on;
    if (!on) points.clear();
    repaint();
}

bool Pad::refresh()
{
    const float x = xParam->getValue(), y = yParam->getValue();
    float dx = 0.0f, dy = 0.0f;
    const bool nowMoving = processor->laneDot(lane, dx, dy);
    const bool recorded =
        int(motionParam->convertFrom0to1(motionParam->getValue())) == aytumbo::seq::kMotionRecorded;

    bool changed = !same(x, lastX) || !same(y, lastY) || nowMoving != moving || recorded != showPath ||
                   (nowMoving && !(same(dx, live.x) && same(dy, live.y)));
    if (!recorded)
        path.clear();
    else if (path.empty())
    {
        path = processor->motionPath(lane); // none until a path is recorded: asked again next time
        changed = changed || !path.empty();
    }
    if (!changed) return false;

    lastX = x;
    lastY = y;
    moving = nowMoving;
    live = {dx, dy};
    showPath = recorded;
    repaint();
    return true;
}

void Pad::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    g.setColour(Palette::deepBackground);
    g.fillRoundedRectangle(b, 5.0f);
    if (recording)
    {
        g.setColour(recordRed);
        g.drawRoundedRectangle(x + 0.5f, y + 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f), 5.0f,
                               1.5f);
    }

    g.setColour(Palette::lines);
    for (int i = 1; i <= 3; ++i)
    {
        g.drawVerticalLine(int(w * float(i) * 0.25f), y + 3.0f, y + h - 3.0f);
        g.drawHorizontalLine(int(h * float(i) * 0.25f), x + 3.0f, x + w - 3.0f);
    }

    g.setColour(Palette::dimText);
    g.setFont(uiFont(10.0f, true));
    const auto letters =
        juce::Rectangle<float>(x + 5.0f, y + 5.0f, std::max(w - 10.0f, 0.0f), std::max(h - 10.0f, 0.0f))
            .toNearestInt();
    g.drawText("A", letters, juce::Justification::topLeft, false);
    g.drawText("B", letters, juce::Justification::topRight, false);
    g.drawText("C", letters, juce::Justification::bottomLeft, false);
    g.drawText("D", letters, juce::Justification::bottomRight, false);

    paintPath(g);
    paintDot(g);
}

void Pad::paintPath(juce::Graphics& g) const
{
    const bool drawing = !points.empty();
    const auto& shown = drawing ? points : path;
    if (shown.size() < 2 || !(drawing || showPath)) return;

    juce::Path line;
    line.startNewSubPath(fromUnit(shown.front()));
    for (size_t i = 1; i < shown.size(); ++i) line.lineTo(fromUnit(shown[i]));
    g.setColour((drawing ? recordRed : colour).withAlpha(0.55f));
    g.strokePath(line, juce::PathStrokeType(1.3f));
}

void Pad::paintDot(juce::Graphics& g) const
{
    const auto dot = fromUnit({xParam->getValue(), yParam->getValue()});
    const auto circle = [&g](juce::Point<float> centre, float size)
    { g.fillEllipse(juce::Rectangle<float>(size, size).withCentre(centre)); };

    if (moving)
    {
        g.setColour(colour.withAlpha(0.6f));
        g.drawEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre(dot), 1.4f);
        const auto moved = fromUnit(live);
        g.setColour(colour.withAlpha(0.2f));
        circle(moved, 24.0f);
        g.setColour(colour);
        circle(moved, 10.0f);
        return;
    }
    g.setColour(colour.withAlpha(0.2f));
    circle(dot, 28.0f);
    g.setColour(colour);
    circle(dot, 12.0f);
}
