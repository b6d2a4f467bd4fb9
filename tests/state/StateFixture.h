/*
 * Holds shared test fixtures: plain records laid out like the sequencer's pattern and the
 * material, and builders for a circular motion path and a full state document. makeStateDocument
 * writes each section through the library's own writers (material XML, steps text, binary text,
 * path text), so the readers under test get text exactly as the instrument produces it. Both the
 * robustness test and the section tests build on these.
 */
#pragma once

// A small but complete state document, written the way the instrument writes one: the root
// with "ui_scale", PARAMs, YOURS with PLAYED, SEQ, PRESETS, SAMPLES, MOTION and MWAVE.

#include "library/state/BinaryText.h"
#include "library/state/MaterialXml.h"
#include "library/state/StateText.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>

namespace statetest
{

// Twelve entries per array; the robustness checks read back exactly 12 of each.
struct TestMaterial
{
    float ratio[12];
    float decayMul[12];
    float amp[12];
    float baseHz;
    float baseDecay;
};

// The sequencer's records, field for field.
struct Step
{
    std::uint8_t on = 0, corner = 0;
    std::int8_t pitch = 0;
    // The defaults (velocity 100, chance 100, ratchet 1) are what a lane untouched by the reader
    // must still hold.
    std::uint8_t velocity = 100, chance = 100, ratchet = 1;
};
struct LanePattern
{
    // The defaults of length 16 and rate 2 are what a LANE without attributes reads as, and what
    // lanes beyond the last LANE keep.
    std::int32_t length = 16, rate = 2;
    Step steps[32];
};
struct Pattern
{
    LanePattern lanes[5];
    float swing = 0.0f, gate = 0.5f;
};

inline TestMaterial barLikeMaterial()
{
    TestMaterial m{};
    for (int i = 0; i < 12; ++i)
    {
        // The ratios rise by 1.37 per entry (entry 2 is 3.74) and the decays fall as 1/(i + 1);
        // baseHz and baseDecay stay 0 from the value-initialisation above.
        m.ratio[i] = 1.0f + 1.37f * (float)i;
        m.decayMul[i] = 1.0f / (float)(i + 1);
        m.amp[i] = 1.0f;
    }
    return m;
}

inline aytumbo::PathPoints circlePath()
{
    aytumbo::PathPoints p;
    for (int i = 0; i < aytumbo::kPathPoints; ++i)
    {
        const double a = 2.0 * 3.14159265358979 * i / aytumbo::kPathPoints;
        // Points lie on a circle of radius 0.4 around (0.5, 0.5), so every coordinate falls
        // between 0.1 and 0.9, inside the unit square the path readers keep to.
        p[(size_t)i] = {(float)(0.5 + 0.4 * std::cos(a)), (float)(0.5 + 0.4 * std::sin(a))};
    }
    return p;
}

inline std::unique_ptr<juce::XmlElement> makeStateDocument()
{
    auto root = std::make_unique<juce::XmlElement>("AYTUMBO");
    root->setAttribute("ui_scale", 0.75);
    const char* ids[] = {"b_decay", "b_drive", "b_x", "b_y", "bpm", "h_decay", "m_wave", "seed", "swing"};
    const double values[] = {0.4499998092651367, 0.0, 0.25, 0.75, 120.0, 1400.001586914062, 95.0, 7.0, 0.3};
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        auto* p = root->createNewChildElement("PARAM");
        p->setAttribute("id", ids[i]);
        // The Identifier overload writes the value in double form; the values include floats
        // widened to double, which must read back exactly.
        p->setAttribute(juce::Identifier("value"), values[i]);
    }

    auto* yours = root->createNewChildElement("YOURS");
    yours->setAttribute("mutated", 1);
    aytumbo::writeMaterialXml(*yours->createNewChildElement("PLAYED"), barLikeMaterial());

    auto* seq = root->createNewChildElement("SEQ");
    for (int lane = 0; lane < 5; ++lane)
    {
        aytumbo::LaneSteps steps{};
        for (int s = 0; s < 32; s += 3 + lane)
            steps[(size_t)s] = {1, lane % 5, s % 25 - 12, 90 + s, 100 - s, 1 + s % 4};
        auto* l = seq->createNewChildElement("LANE");
        l->setAttribute("length", 16 - lane);
        l->setAttribute("rate", lane % 5);
        l->setAttribute("steps", aytumbo::writeStepsText(steps));
    }

    auto* presets = root->createNewChildElement("PRESETS");
    for (const char* name : {"BODY", "SNARE", "MACHINE", "METAL", "HIHAT", "KIT", "BODY_BANK", "SNARE_BANK",
                             "MACHINE_BANK", "METAL_BANK", "HIHAT_BANK"})
        presets->setAttribute(name, juce::String(name).toLowerCase());

    auto* samples = root->createNewChildElement("SAMPLES");
    {
        juce::MemoryBlock pcm(200);
        // Each byte is i × 37 kept to its low 8 bits, so the data is varied rather than constant.
        for (size_t i = 0; i < pcm.getSize(); ++i) pcm[i] = (char)(i * 37);
        auto* l = samples->createNewChildElement("LANE");
        l->setAttribute("slot", 1);
        l->setAttribute("name", "clap");
        l->setAttribute(juce::Identifier("sr"), 48000.0);
        l->setAttribute("pcm", aytumbo::writeBinaryText(pcm));
    }

    auto* motion = root->createNewChildElement("MOTION");
    for (int lane = 0; lane < 5; ++lane)
        motion->createNewChildElement("LANE")->setAttribute(
            "path", lane == 1 ? aytumbo::writePathText(circlePath()) : "");

    auto* wave = root->createNewChildElement("MWAVE");
    wave->setAttribute("name", "tone.wav");
    wave->setAttribute("path", "/tmp/tone.wav");
    wave->setAttribute(juce::Identifier("hz"), 110.0);
    wave->setAttribute("frames", 2);
    std::array<float, 256> frames;
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = std::sin(0.05f * (float)i);
    // 256 samples for frames = 2 means 128 per frame, the same frame size the section tests use;
    // the data is 1024 bytes.
    wave->setAttribute("data", aytumbo::writeBinaryText(frames.data(), sizeof(frames)));
    return root;
}

} // namespace statetest
