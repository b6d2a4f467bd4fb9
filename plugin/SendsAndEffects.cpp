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

        // The lanes that feed this effect, in lane order; a lane whose amount rests at 0 adds nothing.
        const float* feedLeft[kNumLanes];
        const float* feedRight[kNumLanes]; // null for a mono lane
        float amount[kNumLanes];
        int feeds = 0;
        bool gliding = false;
        for (int lane = 0; lane < kNumLanes; ++lane)
        {
            const float target = sendParams[lane][e]->get();
            const float cur = sendLevels[lane][e];
            if (target <= 0.0f && cur <= 0.0f) continue;
            gliding = gliding || target != cur;
            const LaneSignal s = laneSignal(lane);
            feedLeft[feeds] = s.left;
            feedRight[feeds] = s.right;
            amount[feeds] = target;
            ++feeds;
        }

        if (!gliding)
        {
            // Every amount steady: each send sample is 0 plus the lanes' products in lane order,
            // summed in registers, eight samples at a time (then four, then one). A mono lane's product is
            // the same float for both sides, so it is worked out once.
            int i = 0;
            for (; i + 8 <= n; i += 8)
            {
                Float4 accL0{}, accL1{}, accR0{}, accR1{};
                for (int f = 0; f < feeds; ++f)
                {
                    const Float4 l0 = load4(feedLeft[f] + i);
                    const Float4 l1 = load4(feedLeft[f] + i + 4);
                    const Float4 pl0 = amount[f] * l0, pl1 = amount[f] * l1;
                    accL0 += pl0;
                    accL1 += pl1;
                    if (feedRight[f] == nullptr)
                    {
                        accR0 += pl0;
                        accR1 += pl1;
                        continue;
                    }
                    const Float4 r0 = load4(feedRight[f] + i);
                    const Float4 r1 = load4(feedRight[f] + i + 4);
                    accR0 += amount[f] * r0;
                    accR1 += amount[f] * r1;
                }
                store4(sl + i, accL0);
                store4(sl + i + 4, accL1);
                store4(sr + i, accR0);
                store4(sr + i + 4, accR1);
            }
            for (; i + 4 <= n; i += 4)
            {
                Float4 accL{}, accR{};
                for (int f = 0; f < feeds; ++f)
                {
                    const Float4 l = load4(feedLeft[f] + i);
                    const Float4 pl = amount[f] * l;
                    accL += pl;
                    if (feedRight[f] == nullptr)
                    {
                        accR += pl;
                        continue;
                    }
                    const Float4 r = load4(feedRight[f] + i);
                    accR += amount[f] * r;
                }
                store4(sl + i, accL);
                store4(sr + i, accR);
            }
            for (; i < n; ++i)
            {
                float accL = 0.0f, accR = 0.0f;
                for (int f = 0; f < feeds; ++f)
                {
                    const float pl = amount[f] * feedLeft[f][i];
                    accL += pl;
                    accR += feedRight[f] == nullptr ? pl : amount[f] * feedRight[f][i];
                }
                sl[i] = accL;
                sr[i] = accR;
            }
            continue;
        }

        std::fill_n(sl, n, 0.0f);
        std::fill_n(sr, n, 0.0f);
        for (int lane = 0; lane < kNumLanes; ++lane)
        {
            const float target = sendParams[lane][e]->get();
            float cur = sendLevels[lane][e];
            if (target <= 0.0f && cur <= 0.0f) continue;

            const LaneSignal s = laneSignal(lane);
            const float* left = s.left;
            const float* right = s.right != nullptr ? s.right : s.left;
            if (target == cur)
            {
                for (int i = 0; i < n; ++i)
                {
                    sl[i] += target * left[i];
                    sr[i] += target * right[i];
                }
                continue;
            }
            // A 3 ms glide toward the new amount, snapping once it is within 1e-5.
            const float smoothing = sendSmoothing;
            for (int i = 0; i < n; ++i)
            {
                cur += (target - cur) * smoothing;
                if (std::fabs(target - cur) < 0.00001f) cur = target;
                sl[i] += cur * left[i];
                sr[i] += cur * right[i];
            }
            sendLevels[lane][e] = cur;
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
