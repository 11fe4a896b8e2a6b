/*
 * Formats frequencies and gains as display text, and names the equal-tempered note nearest a
 * frequency along with its deviation in cents.
 */
#include "ValueFormat.h"

#include "processor/Musical.h"

#include <cmath>

namespace KelvarisLum::ValueFormat
{
juce::String formatHz (float hz)
{
    if (hz >= 1000.0f)
        return juce::String ((double) (hz / 1000.0f), hz < 10000.0f ? 2 : 1) + " kHz";

    return juce::String ((double) std::round (hz)) + " Hz";
}

juce::String formatDb (float db)
{
    return juce::String (db >= 0.0f ? "+" : "") + juce::String ((double) db, 1) + " dB";
}

juce::String formatNoteLabel (float hz)
{
    // Bounded so that the note number stays finite for any input, NaN included.
    const auto h = hz > 1.0f ? std::min (hz, 1.0e6f) : 1.0f;
    // This is a fractional MIDI note number: 440 Hz gives exactly 69.
    const auto m = 12.0f * std::log2 (h / 440.0f) + 69.0f;
    const auto n = juce::roundToInt (m);

    // The double modulo keeps the index within 0..11 for the negative note numbers that
    // frequencies near 1 Hz produce.
    const auto noteText = juce::String (Musical::noteNames[((n % 12) + 12) % 12]) + juce::String (n / 12 - 1);
    const auto cents = (m - (float) n) * 100.0f;

    // A deviation under half a cent reads as on the note.
    if (std::abs (cents) < 0.5f)
        return noteText + " on note";

    return noteText + " " + (cents > 0.0f ? "+" : "") + juce::String ((double) cents, 1) + " ct";
}
} // namespace KelvarisLum::ValueFormat
