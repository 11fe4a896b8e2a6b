/*
 * Defines the sharp pitch-class names and the note-grid choice list; each list's order gives its
 * choice indices.
 */
#include "Musical.h"

namespace KelvarisLum::Musical
{
const char* const noteNames[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
} // namespace KelvarisLum::Musical

juce::StringArray noteGridFilterNames()
{
    return { "Full Scale", "Roots", "Root + 5th", "Root + 4th + 5th", "Triad", "Seventh", "Guide Tones" };
}
