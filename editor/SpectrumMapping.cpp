/*
 * Maps between the graph's coordinates and audio values, and holds the musical rules used for
 * snapping. Frequency is spread logarithmically across the width from kMinHz to kMaxHz, gain
 * linearly up the height, and trace levels become a 0..1 proportion; inputs out of range or NaN
 * are clamped onto the graph. Notes become a pitch class above a root and are tested against bit
 * masks for the scale and filter choices. A frequency snaps either to a whole harmonic of a base
 * frequency or to the nearest note that both masks allow.
 */
#include "SpectrumMapping.h"

#include <array>
#include <cmath>
#include <limits>

namespace KelvarisLum::Spectrum
{
namespace
{
// Computed once and shared by frequencyToX and xToFrequency, so the two mappings undo each other
// up to rounding.
const float logLowHz = std::log (kMinHz);
const float logSpan = std::log (kMaxHz) - logLowHz;

// Pitch-class sets as bit masks, bit p for p semitones above the root.
constexpr int allTwelve = 0xfff;

constexpr int maskOf (std::initializer_list<int> pitchClasses)
{
    int mask = 0;

    for (auto p : pitchClasses)
        mask |= 1 << p;

    return mask;
}

constexpr std::array<int, 5> scaleMasks {
    allTwelve,                           // Chromatic
    maskOf ({ 0, 2, 4, 5, 7, 9, 11 }),   // Major
    maskOf ({ 0, 2, 3, 5, 7, 8, 10 }),   // Minor
    maskOf ({ 0, 2, 4, 7, 9 }),          // Pentatonic
    maskOf ({ 0, 2, 4, 6, 8, 10 })       // Whole Tone
};

constexpr std::array<int, 7> filterMasks {
    allTwelve,                           // Full Scale
    maskOf ({ 0 }),                      // Roots
    maskOf ({ 0, 7 }),                   // Root + 5th
    maskOf ({ 0, 5, 7 }),                // Root + 4th + 5th
    maskOf ({ 0, 3, 4, 7 }),             // Triad
    maskOf ({ 0, 3, 4, 7, 10, 11 }),     // Seventh
    maskOf ({ 3, 4, 10, 11 })            // Guide Tones
};

template <size_t size>
bool maskContains (const std::array<int, size>& masks, int index, int pitchClass)
{
    if (pitchClass < 0 || pitchClass > 11)
        return false;

    // An index outside the table falls back to all twelve pitch classes, so an unknown choice
    // filters nothing out.
    const auto mask = (index >= 0 && index < (int) size) ? masks[(size_t) index] : allTwelve;
    return (mask & (1 << pitchClass)) != 0;
}

float clampUnit (float value)
{
    // NaN goes to 0 so that a bad coordinate still lands on the graph.
    if (! (value > 0.0f))
        return 0.0f;

    return value < 1.0f ? value : 1.0f;
}
} // namespace

float frequencyToX (float hz, float width)
{
    // A NaN fails the first test and lands on kMinHz, the left edge.
    const auto clamped = ! (hz >= kMinHz) ? kMinHz : (hz > kMaxHz ? kMaxHz : hz);
    return (std::log (clamped) - logLowHz) / logSpan * width;
}

float xToFrequency (float offset, float width)
{
    // The width is floored at 1 so a zero-width view does not divide by zero.
    const auto t = clampUnit (offset / std::max (width, 1.0f));
    return (float) std::exp ((double) logLowHz + (double) t * (double) logSpan);
}

float gainToY (float gainDb, float height)
{
    // Screen y grows downward, so kMaxGainDb maps to 0 and kMinGainDb to the full height.
    return height - clampUnit ((gainDb - kMinGainDb) / (kMaxGainDb - kMinGainDb)) * height;
}

float yToGain (float offset, float height)
{
    return (1.0f - clampUnit (offset / std::max (height, 1.0f))) * (kMaxGainDb - kMinGainDb) + kMinGainDb;
}

float traceLevelProportion (float levelDb)
{
    return clampUnit ((levelDb - kTraceFloorDb) / kTraceRangeDb);
}

juce::Rectangle<float> graphRectangle (float viewWidth, float viewHeight, float paddingX, float paddingY)
{
    return { paddingX,
             paddingY,
             std::max (0.0f, viewWidth - 2.0f * paddingX),
             std::max (0.0f, viewHeight - 2.0f * paddingY) };
}

float midiNoteFrequency (int midiNote)
{
    return 440.0f * std::pow (2.0f, (float) (midiNote - 69) / 12.0f);
}

int pitchClassAboveRoot (int midiNote, int rootNote)
{
    // The double modulo keeps negative notes in 0..11; note -1 gives -1, then 11, then 11.
    const auto noteClass = ((midiNote % 12) + 12) % 12;
    const auto rootClass = ((rootNote % 12) + 12) % 12;
    return (noteClass - rootClass + 12) % 12;
}

bool scaleContains (int scaleIndex, int pitchClass)
{
    return maskContains (scaleMasks, scaleIndex, pitchClass);
}

bool filterContains (int filterIndex, int pitchClass)
{
    return maskContains (filterMasks, filterIndex, pitchClass);
}

bool isNoteAllowed (int midiNote, int rootNote, int scaleIndex, int filterIndex)
{
    const auto p = pitchClassAboveRoot (midiNote, rootNote);
    return scaleContains (scaleIndex, p) && filterContains (filterIndex, p);
}

float snapToHarmonic (float hz, float lowestNodeHz)
{
    if (! (lowestNodeHz > 0.0f))
        return hz;

    // Limited before rounding so that no ratio, however wild, overflows the integer.
    auto ratio = hz / lowestNodeHz;

    if (! (ratio > 0.0f))
        ratio = 0.0f;

    // Ratios are capped and then rounded into 1..kMaxHarmonic; 330 Hz over 110 Hz gives harmonic 3
    // (330 Hz), while 20 Hz over 110 Hz rounds to 0 and is raised to 1 (110 Hz).
    ratio = std::min (ratio, (float) kMaxHarmonic + 1.0f);

    const auto harmonic = juce::jlimit (1, kMaxHarmonic, juce::roundToInt (ratio));
    return (float) harmonic * lowestNodeHz;
}

float snapToAllowedNote (float hz, int rootNote, int scaleIndex, int filterIndex)
{
    // Far above the audible range the nearest note no longer matters; the bound keeps the
    // note number finite.
    const auto h = hz > 1.0f ? std::min (hz, 1.0e6f) : 1.0f;
    // This is a fractional MIDI note: 440 Hz gives 69 and about 466.16 Hz gives 70.
    const auto m = 12.0f * std::log2 (h / 440.0f) + 69.0f;
    const auto nearest = juce::roundToInt (m);

    auto answer = nearest;
    auto bestDistance = std::numeric_limits<float>::max();

    // Candidates rise through an octave on each side, and only a strictly closer one replaces the
    // best, so an exact midpoint keeps the lower note. When none is allowed, the rounded nearest
    // note is kept.
    for (int candidate = nearest - 12; candidate <= nearest + 12; ++candidate)
    {
        if (! isNoteAllowed (candidate, rootNote, scaleIndex, filterIndex))
            continue;

        const auto distance = std::abs ((float) candidate - m);

        if (distance < bestDistance)
        {
            answer = candidate;
            bestDistance = distance;
        }
    }

    return midiNoteFrequency (answer);
}
} // namespace KelvarisLum::Spectrum
