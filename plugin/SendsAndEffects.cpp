// Each lane's four sends into the shared chorus, tape echo, delay and reverb, their returns into
// the output, and the tail the host is told about. Audio thread, after the lanes are mixed.

#include "engine/dsp/Dsp.h"
#include "engine/fx/FxTail.h"
#include "plugin/AyTumboProcessor.h"


using namespace aytumbo;

FxParams AyTumboProcessor::effectSettings() noexcept
{
    FxParams p;
    p.chorusRate = paramValue("chorus_rate");
    p.chorusDepth = paramValue("chorus_depth");
    p.chorusType = chorusTypeValue(int(paramValue("chorus_type")));
    p.tapeTime = int(paramValue("tape_time"));
    p.tapeFeedback = paramValue("tape_feedback");
    p.tapeTone = paramValue("tape_tone");
    p.tapeWow = paramValue("tape_wow");
    p.delayTime = int(paramValue("delay_time"));
    p.delayFeedback = paramValue("delay_feedback");
    p.delaySpread = paramValue("delay_spread");
    p.reverbSize = paramValue("reverb_size");
    p.reverbDecay = paramValue("reverb_decay");
    p.reverbTone = paramValue("reverb_tone");
    p.reverbShimmer = paramValue("reverb_shimmer");
    p.returns[kFxChorus] = paramValue("chorus_return");
    p.returns[kFxTapeEcho] = paramValue("tape_return");
    p.returns[kFxDelay] = paramValue("delay_return");
    p.returns[kFxReverb] = paramValue("reverb_return");
    p.bpm = transport.tempo;
    return p;
}

namespace
{
// The lanes that feed one send effect, in lane order; a lane whose amount rests at 0 adds nothing
// and is left out.
struct SendFeeds
{
    const float* left[kNumLanes];
    const float* right[kNumLanes]; // null for a mono lane
    float amount[kNumLanes];       // the lane's steady amount
    int count = 0;
};

// Every amount steady: each send sample is 0 plus the lanes' products in lane order, summed in
// registers, eight samples at a time (then four, then one). A mono lane's product is the same
// float for both sides, so it is worked out once. Returns the samples done.
int steadyEights(const SendFeeds& f, float* sl, float* sr, int n) noexcept
{
    const int count = f.count;
    const int end = n - n % 8; // the samples the eights cover
    int i = 0;
    for (; i < end; i += 8)
    {
        Float4 accL0{}, accL1{}, accR0{}, accR1{};
        for (int k = 0; k < count; ++k)
        {
            const Float4 pl0 = f.amount[k] * load4(f.left[k] + i),
                         pl1 = f.amount[k] * load4(f.left[k] + i + 4);
            accL0 += pl0;
            accL1 += pl1;
            if (f.right[k] == nullptr)
            {
                accR0 += pl0;
                accR1 += pl1;
                continue;
            }
            accR0 += f.amount[k] * load4(f.right[k] + i);
            accR1 += f.amount[k] * load4(f.right[k] + i + 4);
        }
        store4(sl + i, accL0);
        store4(sl + i + 4, accL1);
        store4(sr + i, accR0);
        store4(sr + i + 4, accR1);
    }
    return i;
}

int steadyFours(const SendFeeds& f, float* sl, float* sr, int i, int n) noexcept
{
    const int count = f.count;
    for (; i + 4 <= n; i += 4)
    {
        Float4 accL{}, accR{};
        for (int k = 0; k < count; ++k)
        {
            const Float4 pl = f.amount[k] * load4(f.left[k] + i);
            accL += pl;
            if (f.right[k] == nullptr)
            {
                accR += pl;
                continue;
            }
            accR += f.amount[k] * load4(f.right[k] + i);
        }
        store4(sl + i, accL);
        store4(sr + i, accR);
    }
    return i;
}

void steadyOnes(const SendFeeds& f, float* sl, float* sr, int i, int n) noexcept
{
    const int count = f.count;
    for (; i < n; ++i)
    {
        float accL = 0.0f, accR = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            const float pl = f.amount[k] * f.left[k][i];
            accL += pl;
            accR += f.right[k] == nullptr ? pl : f.amount[k] * f.right[k][i];
        }
        sl[i] = accL;
        sr[i] = accR;
    }
}

void mixSteady(const SendFeeds& f, float* sl, float* sr, int n) noexcept
{
    steadyOnes(f, sl, sr, steadyFours(f, sl, sr, steadyEights(f, sl, sr, n), n), n);
}

// One lane into a send while some amount glides: at its steady amount, or along a 3 ms glide
// from `level` toward `target` that snaps once within 1e-5 (level follows).
void addLane(float target, float& level, const float* left, const float* right, float* sl, float* sr, int n,
             float smoothing) noexcept
{
    if (target == level)
    {
        for (int i = 0; i < n; ++i)
        {
            sl[i] += target * left[i];
            sr[i] += target * right[i];
        }
        return;
    }
    float cur = level;
    for (int i = 0; i < n; ++i)
    {
        cur += (target - cur) * smoothing;
        if (std::fabs(target - cur) < 0.00001f) cur = target;
        sl[i] += cur * left[i];
        sr[i] += cur * right[i];
    }
    level = cur;
}
} // namespace

void AyTumboProcessor::feedSends(int n) noexcept
{
    for (int e = 0; e < kNumSendEffects; ++e)
    {
        // Only a block longer than any prepared size grows them: the allocation the audio thread
        // is allowed.
        if (sendLeft[e].size() < size_t(n)) sendLeft[e].resize(size_t(n));
        if (sendRight[e].size() < size_t(n)) sendRight[e].resize(size_t(n));
        float* sl = sendLeft[e].data();
        float* sr = sendRight[e].data();

        SendFeeds f;
        int count = 0;
        bool gliding = false;
        for (int lane = 0; lane < kNumLanes; ++lane)
        {
            const float target = sendParams[lane][e]->get();
            const float cur = sendLevels[lane][e];
            if (target <= 0.0f && cur <= 0.0f) continue;
            gliding = gliding || target != cur;
            const LaneSignal s = laneSignal(lane);
            f.left[count] = s.left;
            f.right[count] = s.right;
            f.amount[count] = target;
            ++count;
        }
        f.count = count;
        if (!gliding)
        {
            mixSteady(f, sl, sr, n);
            continue;
        }

        std::fill_n(sl, n, 0.0f);
        std::fill_n(sr, n, 0.0f);
        for (int lane = 0; lane < kNumLanes; ++lane)
        {
            const float target = sendParams[lane][e]->get();
            float& level = sendLevels[lane][e];
            if (target <= 0.0f && level <= 0.0f) continue;
            const LaneSignal s = laneSignal(lane);
            addLane(target, level, s.left, s.right != nullptr ? s.right : s.left, sl, sr, n, sendSmoothing);
        }
    }
}

void AyTumboProcessor::runEffects(float* outLeft, float* outRight, int n) noexcept
{
    feedSends(n);

    const FxParams p = effectSettings();
    fxBus.setParams(p);
    tailSeconds.store(fxTailSeconds(p, paramValue("space"), paramValue("space_decay"), paramValue("s_room")));

    float* sl[kNumSendEffects];
    float* sr[kNumSendEffects];
    for (int e = 0; e < kNumSendEffects; ++e)
    {
        sl[e] = sendLeft[e].data();
        sr[e] = sendRight[e].data();
    }

    if (outRight != nullptr)
    {
        fxBus.process(sl, sr, outLeft, outRight, n);
        return;
    }

    // One output channel: the returns go to their own pair, then half of each into the output.
    if (fxMonoLeft.size() < size_t(n)) fxMonoLeft.resize(size_t(n));
    if (fxMonoRight.size() < size_t(n)) fxMonoRight.resize(size_t(n));
    std::fill_n(fxMonoLeft.data(), n, 0.0f);
    std::fill_n(fxMonoRight.data(), n, 0.0f);
    fxBus.process(sl, sr, fxMonoLeft.data(), fxMonoRight.data(), n);
    for (int i = 0; i < n; ++i) outLeft[i] += 0.5f * (fxMonoLeft[size_t(i)] + fxMonoRight[size_t(i)]);
}
