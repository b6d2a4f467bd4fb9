#include "HostBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace aytumbo::host
{
namespace
{
// Usual events per block: about 40 notes a second, at most this many in an ordinary block.
constexpr double kNotesPerSecond = 40.0;
constexpr int kMaxNotesPerBlock = 24;
// A burst (a clip starting with a chord on every lane, a controller dump): rare, this many events.
constexpr int kBurstEvents = 64;

// The lowest note of each lane and the end of the highest: BODY, SNARE, MACHINE, METAL, HIHAT.
constexpr int kLaneFirstNote[] = {0, 48, 60, 72, 84, 128};
} // namespace

HostBehaviour::HostBehaviour(std::uint32_t seed) : random(static_cast<juce::int64>(seed)) {}

void HostBehaviour::note(std::uint64_t value) noexcept
{
    for (int i = 0; i < 8; ++i)
    {
        hash ^= (value >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull; // FNV-1a prime
    }
}

double HostBehaviour::draw()
{
    const double x = random.nextDouble();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    note(bits);
    return x;
}

int HostBehaviour::drawInt(int limit)
{
    const int x = random.nextInt(juce::jmax(1, limit));
    note(static_cast<std::uint64_t>(x));
    return x;
}

int HostBehaviour::nextInt(int limit)
{
    return drawInt(limit);
}

bool HostBehaviour::chance(double probability)
{
    return draw() < probability;
}

bool HostBehaviour::happens(double perSecond, double seconds)
{
    return chance(1.0 - std::exp(-perSecond * seconds));
}

int HostBehaviour::preparedBlockSize()
{
    // The sizes hosts offer, and a few odd ones.
    static constexpr int sizes[] = {16, 32, 64, 100, 128, 256, 441, 480, 512, 1000, 1024, 2048, 4096, 8192};
    return sizes[drawInt(int(std::size(sizes)))];
}

double HostBehaviour::sampleRate()
{
    static constexpr double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    return rates[drawInt(int(std::size(rates)))];
}

int HostBehaviour::blockSize(int prepared)
{
    // Hosts mostly play the size they prepared; the rest are the odd sizes of loop ends, tempo
    // changes and plug-ins that split blocks, down to single samples.
    const double pick = draw();
    if (pick < 0.5) return prepared;
    if (pick < 0.6) return 1 + drawInt(std::min(prepared, 32));
    if (pick < 0.8) return 1 + drawInt(prepared);
    // Even over the octaves from 1 to the prepared size.
    const int n = int(std::lround(std::exp(draw() * std::log(double(prepared)))));
    return std::clamp(n, 1, prepared);
}

int HostBehaviour::addNotes(juce::MidiBuffer& midi, int numSamples, double seconds)
{
    const double expected = kNotesPerSecond * seconds;
    int count =
        std::min(kMaxNotesPerBlock, int(expected) + (chance(expected - std::floor(expected)) ? 1 : 0));
    const bool burst = chance(0.005);
    if (burst) count = kBurstEvents;

    for (int i = 0; i < count; ++i)
    {
        const int offset = drawInt(numSamples);
        const int channel = 1 + drawInt(16);
        if (!burst && chance(0.01))
        {
            // Controller 123 is all notes off, 120 all sound off.
            midi.addEvent(juce::MidiMessage::controllerEvent(channel, chance(0.5) ? 123 : 120, 0), offset);
            continue;
        }
        const int lane = drawInt(5);
        const int note = kLaneFirstNote[lane] + drawInt(kLaneFirstNote[lane + 1] - kLaneFirstNote[lane]);
        if (chance(0.7))
            midi.addEvent(juce::MidiMessage::noteOn(channel, note, juce::uint8(1 + drawInt(127))), offset);
        else
            midi.addEvent(juce::MidiMessage::noteOff(channel, note, juce::uint8(drawInt(128))), offset);
    }
    return count;
}

float HostBehaviour::automationValue(bool& hostile)
{
    hostile = false;
    const double pick = draw();
    if (pick < 0.2) return 0.0f;
    if (pick < 0.4) return 1.0f;
    if (pick < 0.9) return float(draw());

    hostile = true;
    static constexpr float hostileValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                              -std::numeric_limits<float>::infinity(),
                                              std::numeric_limits<float>::infinity(),
                                              -0.5f,
                                              1.5f,
                                              -1.0e30f,
                                              1.0e30f,
                                              1.0e-42f}; // a denormal
    return hostileValues[drawInt(int(std::size(hostileValues)))];
}

double HostBehaviour::tempo()
{
    const double pick = draw();
    if (pick < 0.6) return 40.0 + 260.0 * draw();
    if (pick < 0.7) return 20.0 + 979.0 * draw();
    static constexpr double extremes[] = {0.0,
                                          -120.0,
                                          1.0e-9,
                                          1.0,
                                          999.0,
                                          5000.0,
                                          1.0e9,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity()};
    return extremes[drawInt(int(std::size(extremes)))];
}

double HostBehaviour::jumpTarget()
{
    const double pick = draw();
    if (pick < 0.5) return 1000.0 * draw();
    if (pick < 0.6) return 0.0;
    if (pick < 0.75) return -8.0 * draw(); // pre-roll
    if (pick < 0.9) return std::pow(10.0, 6.0 + 8.0 * draw());
    static constexpr double extremes[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(), -1.0e300};
    return extremes[drawInt(int(std::size(extremes)))];
}

} // namespace aytumbo::host
