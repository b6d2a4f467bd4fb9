#include "plugin/ValueTexts.h"

#include "plugin/TypedText.h"

#include <cmath>
#include <optional>

namespace
{
// The curves of the three times, time = base × ratio^value (the sound code's own curves).
constexpr float kGateMs = 30.0f, kGateRatio = 33.0f;
constexpr float kChokeSeconds = 0.001f, kChokeRatio = 300.0f;
constexpr float kReleaseSeconds = 0.005f, kReleaseRatio = 1000.0f;

// Nearest whole number, halves to even (the default floating-point rounding mode).
int roundHalfEven(float v)
{
    return int(std::nearbyint(v));
}

// A typed time in milliseconds, and whether it was typed in seconds.
struct TypedTime
{
    double ms;
    bool inSeconds;
};

// A time typed with "ms", "s" or no unit (milliseconds); nothing for any other text ("2 kHz").
std::optional<TypedTime> typedTime(const juce::String& text)
{
    const auto number = typedNumber(text);
    if (!number) return std::nullopt;
    const auto factor = unitFactor(number->rest, "ms");
    if (!factor) return std::nullopt;
    return TypedTime{number->value * *factor, *factor > 1.0};
}

// The largest value under kOffThreshold on the parameters' 2^-20 grid: a time typed beyond the
// longest one shown stays a time once the parameter has quantised it.
const float kLongestTimeValue = float(std::ceil(double(kOffThreshold) * 1048576.0 - 1.0) / 1048576.0);

// The value at which base × ratio^value is `ms`, kept within the values that show a time.
float timeValue(double ms, double base, double ratio)
{
    const double v = std::log(ms / base) / std::log(ratio);
    return v > 0.0 ? float(std::min(v, double(kLongestTimeValue))) : 0.0f; // NaN (ms <= 0) reads 0
}

// "Off" / "Hold" is 1; else the time's value; kUnreadableFloat without a word or a number.
float timeFromText(const juce::String& text, const char* topWord, double base, double ratio)
{
    if (text.trim().equalsIgnoreCase(topWord)) return 1.0f;
    const auto time = typedTime(text);
    return time ? timeValue(time->ms, base, ratio) : kUnreadableFloat;
}
} // namespace

juce::String gateText(float value, int)
{
    if (value >= kOffThreshold) return "Off";
    return juce::String(roundHalfEven(kGateMs * std::pow(kGateRatio, value))) + " ms";
}

juce::String chokeText(float value, int)
{
    if (value >= kOffThreshold) return "Off";
    return juce::String(std::pow(kChokeRatio, value) * kChokeSeconds * 1000.0f, 1) + " ms";
}

juce::String releaseText(float value, int)
{
    if (value >= kOffThreshold) return "Hold";
    const float seconds = kReleaseSeconds * std::pow(kReleaseRatio, value);
    if (seconds < 1.0f) return juce::String(roundHalfEven(seconds * 1000.0f)) + " ms";
    return juce::String(seconds, 2) + " s";
}

float gateFromText(const juce::String& text)
{
    return timeFromText(text, "Off", kGateMs, kGateRatio);
}

float chokeFromText(const juce::String& text)
{
    return timeFromText(text, "Off", kChokeSeconds * 1000.0, kChokeRatio);
}

float releaseFromText(const juce::String& text)
{
    if (text.trim().equalsIgnoreCase("Hold")) return 1.0f;
    const auto time = typedTime(text);
    if (!time) return kUnreadableFloat;
    // At one second the text turns from milliseconds to seconds: "1000 ms" shows 999.5 .. 1000 ms
    // and "1.00 s" 1000 .. 1005 ms. Each reads back inside its own part, so it shows itself again.
    double ms = time->ms;
    if (!time->inSeconds && ms >= 999.5 && ms < 1000.5) ms = 999.75;
    if (time->inSeconds && ms >= 995.0 && ms < 1005.0) ms = 1002.5;
    return timeValue(ms, kReleaseSeconds * 1000.0, kReleaseRatio);
}
