/*
 * Draws a lane's envelope as a four-leg line and tells a timer when it needs redrawing. timeShare
 * maps seconds onto a log scale. envCurvePoints gives each leg a share (attack, decay, a fixed
 * sustain, and release or hold) and scales the sum onto the area's width. paint feeds it attack
 * and decay as real values and sustain and release as normalised ones. takeChangedValues is a
 * separate poll that keeps the last normalised values it saw.
 */
#include "editor/widgets/EnvCurve.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace
{
// Times on a logarithmic scale so that short ones stay visible: 0 s -> 0, 2 s -> 1.
float timeShare(float seconds)
{
    // Worked example: 0.1 s gives log 3 / log 41 ≈ 0.30, already almost a third of the 2 s share.
    return std::log(1.0f + 20.0f * seconds) / std::log(41.0f);
}

// Fixed widths, in timeShare units, for the sustain leg and for the release leg while holding.
constexpr float kSustainShare = 0.35f, kHoldShare = 0.6f;
} // namespace

bool envCurveHolds(float release)
{
    return release >= 0.999f;
}

std::array<juce::Point<float>, 5> envCurvePoints(juce::Rectangle<float> area, float attack, float decay,
                                                 float sustain, float release)
{
    const float a = timeShare(attack);
    // Sustain 1 keeps 30 % of the decay's share, and sustain 0 keeps all of it.
    const float d = timeShare(decay) * (1.0f - 0.7f * sustain); // a high sustain shortens the fall
    // The release time runs 5 ms .. 5 s over the knob's travel.
    const float rel = envCurveHolds(release) ? kHoldShare : timeShare(0.005f * std::pow(1000.0f, release));
    // Each leg gets width k times its share, so the last point lands at the area's right edge. For
    // example, attack 0, decay 0, Hold and a width of 95 give shares 0 + 0 + 0.35 + 0.6 and k ≈
    // 100, making the sustain leg 35 px and the hold leg 60 px.
    const float k = area.getWidth() / (a + d + kSustainShare + rel + 0.0001f);
    const float bottom = area.getBottom(), top = area.getY();
    // Sustain 0 puts the level on the area's bottom, and 1 puts it on the top.
    const float level = bottom - area.getHeight() * sustain;

    std::array<juce::Point<float>, 5> p;
    p[0] = {area.getX(), bottom};
    p[1] = {p[0].x + k * a, top};
    p[2] = {p[1].x + k * d, level};
    p[3] = {p[2].x + k * kSustainShare, level};
    p[4] = {p[3].x + k * rel, envCurveHolds(release) ? level : bottom};
    return p;
}

EnvCurve::EnvCurve(const std::array<juce::RangedAudioParameter*, 4>& envelope, juce::Colour laneColour)
    : params(envelope), colour(laneColour)
{
    // Takes the mouse (it has no handlers) so that its tooltip shows.
    setInterceptsMouseClicks(true, false);
}

bool EnvCurve::takeChangedValues()
{
    bool changed = false;
    for (size_t i = 0; i < params.size(); ++i)
    {
        const float v = params[i]->getValue();
        // shown starts at -1, outside the normalised 0..1, so the first call reports a change.
        if (!(v == shown[i])) // a NaN is never equal
        {
            shown[i] = v;
            changed = true;
        }
    }
    return changed;
}

void EnvCurve::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour(Palette::deepBackground);
    g.fillRoundedRectangle(b.getX() + 1.0f, b.getY() + 3.0f, b.getWidth() - 2.0f, b.getHeight() - 6.0f, 3.0f);

    const juce::Rectangle<float> area(b.getX() + 6.0f, b.getY() + 10.0f, std::max(b.getWidth() - 12.0f, 0.0f),
                                      std::max(b.getHeight() - 20.0f, 0.0f));
    // Attack and decay go through the parameters' ranges to real values. Sustain and release stay
    // normalised, as envCurvePoints expects.
    const auto real = [this](int i) { return params[size_t(i)]->convertFrom0to1(params[size_t(i)]->getValue()); };
    const float release = params[3]->getValue();
    const auto points = envCurvePoints(area, real(0), real(1), params[2]->getValue(), release);

    juce::Path path;
    path.startNewSubPath(points[0]);
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(1.6f));

    if (envCurveHolds(release))
    {
        g.setColour(Palette::dimText);
        g.setFont(uiFont(9.0f));
        g.drawText("HOLD", area.toNearestInt(), juce::Justification::bottomRight, false);
    }
}
