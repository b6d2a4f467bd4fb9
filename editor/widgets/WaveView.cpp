/*
 * Draws the MACHINE lane's wave as a stack of traces, or a short message when there are no frames.
 * refresh pulls the live morph frames from the processor and repaints only when they changed.
 * preview swaps in one material's frames and name and holds off refresh until preview(-1) ends it.
 * paint first checks that the held values cover frameCount frames, then paintStack draws up to
 * kMaxTraces of them back to front, each further trace shifted right and up.
 */
#include "editor/widgets/WaveView.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "editor/widgets/WaveThumb.h"
#include "engine/dsp/Finite.h"
#include "plugin/AyTumboProcessor.h"
#include "plugin/ChoiceLists.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each trace further back sits this much to the right and higher (px).
constexpr float kStepX = 2.2f, kStepY = 1.6f;

bool sameFrames(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false; // a NaN counts as different
    return true;
}

float traceSample(float v)
{
    return aytumbo::clampedOr(v, -1.0f, 1.0f, 0.0f);
}
} // namespace

int waveStackFrame(int frameCount, int m, int n)
{
    if (m <= 1) return 0;
    // The traces spread evenly over the frames, rounded. With 32 frames in 16 traces, trace 1
    // shows frame round(31/15) = 2 and trace 15 shows frame 31; a single trace shows frame 0.
    return juce::roundToInt(double(frameCount - 1) * n / (m - 1));
}

WaveView::WaveView(AyTumboProcessor& p) : processor(&p) {}

WaveView::~WaveView() = default;

void WaveView::refresh()
{
    // While previewing, the live frames are left alone so the hovered material stays on screen.
    if (previewing) return;
    int count = 0;
    auto live = processor->machineMorphFrames(count);
    if (count == frameCount && sameFrames(live, frames)) return;
    frames = std::move(live);
    frameCount = count;
    repaint();
}

void WaveView::preview(int id)
{
    if (id >= 0)
    {
        previewing = true;
        frames = processor->materialFrames(id, frameCount);
        caption = machineMaterialNames()[id];
        repaint();
        return;
    }
    previewing = false;
    caption.clear();
    frames.clear();
    // Back to -1 as at construction, so the refresh below takes the live frames unless their count
    // is -1 too.
    frameCount = -1;
    refresh();
}

void WaveView::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(area, 4.0f);

    const auto inset = [](juce::Rectangle<float> r, float dx, float dy)
    {
        return juce::Rectangle<float>(r.getX() + dx, r.getY() + dy, std::max(r.getWidth() - 2.0f * dx, 0.0f),
                                      std::max(r.getHeight() - 2.0f * dy, 0.0f));
    };
    if (caption.isNotEmpty())
    {
        g.setColour(Palette::text.withAlpha(0.85f));
        g.setFont(uiFont(10.5f, true));
        g.drawText(caption, juce::Rectangle<float>(area.getX() + 5.0f, area.getY() + 2.0f,
                                                   std::max(area.getWidth() - 10.0f, 0.0f),
                                                   std::max(area.getHeight() - 4.0f, 0.0f)),
                   juce::Justification::topRight, true);
    }

    // Frames that fall short of the count they claim draw as none.
    if (frameCount <= 0 || frames.size() < size_t(frameCount) * kThumbFrameLength)
    {
        g.setColour(Palette::dimText);
        g.setFont(uiFont(10.5f));
        g.drawFittedText(previewing ? "A texture (no wave)" : "No wave corner: click a square next to a corner",
                         inset(area, 6.0f, 6.0f).toNearestInt(), juce::Justification::centred, 2);
        return;
    }
    paintStack(g, area);
}

void WaveView::paintStack(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const int m = std::min(frameCount, kMaxTraces), d = m - 1;
    // The staircase takes kStepY per trace plus 4 px margins. A 200 x 60 area with 32 frames (m =
    // 16) gives amp (60 - 8 - 24) / 2 = 14 and trace width 200 - 8 - 33 = 159.
    const float amp = std::max((area.getHeight() - 8.0f - kStepY * float(d)) / 2.0f, 0.0f);
    const float tw = std::max(area.getWidth() - 8.0f - kStepX * float(d), 0.0f);
    const auto machine = laneColours[aytumbo::kMachine];
    for (int n = d; n >= 0; --n) // back to front
    {
        const float* frame = frames.data() + size_t(waveStackFrame(frameCount, m, n)) * kThumbFrameLength;
        const float left = area.getX() + 4.0f + kStepX * float(n);
        // The front trace sits lowest and leftmost; trace 15 of 16 lies 24 px higher and 33 px
        // further right.
        const float centre = area.getY() + 4.0f + amp + kStepY * float(m - n - 1);
        juce::Path path;
        // Runs to i = 128, which wraps to sample 0, so each trace closes its cycle.
        for (int i = 0; i <= kThumbFrameLength; ++i)
        {
            const juce::Point<float> p(left + float(i) * tw / float(kThumbFrameLength),
                                       centre - traceSample(frame[i % kThumbFrameLength]) * amp);
            if (i == 0)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
        }
        if (n == 0)
            g.setColour(machine.brighter(0.4f));
        else
            g.setColour(machine.withAlpha((1.0f - float(n) / float(m)) * 0.25f + 0.12f));
        g.strokePath(path, juce::PathStrokeType(n == 0 ? 1.8f : 1.0f));
    }
}
