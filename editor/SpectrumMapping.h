#pragma once

#include <juce_graphics/juce_graphics.h>

/** Coordinates, scales and note rules of the spectrum view, shared by its drawing, its
    snapping and the tests.

    The graph spans 20 Hz to 20 kHz on a logarithmic axis (left to right) and +24 dB to
    -24 dB (top to bottom). Offsets are measured from the graph's left or top edge.
*/
namespace KelvarisLum::Spectrum
{
constexpr float kMinHz = 20.0f;
constexpr float kMaxHz = 20000.0f;
constexpr float kMinGainDb = -24.0f;
constexpr float kMaxGainDb = 24.0f;

/** Analyser values: -72 dB lies on the graph's bottom edge, +6 dB on its top edge. */
constexpr float kTraceFloorDb = -72.0f;
constexpr float kTraceRangeDb = 78.0f;

constexpr int kMaxHarmonic = 128;

/** Horizontal offset of a frequency, clamped onto the axis. */
float frequencyToX (float hz, float width);

/** Frequency at a horizontal offset; offsets beyond either edge give that edge's frequency. */
float xToFrequency (float offset, float width);

/** Vertical offset of a gain, clamped onto the axis. */
float gainToY (float gainDb, float height);

/** Gain at a vertical offset; offsets beyond either edge give that edge's gain. */
float yToGain (float offset, float height);

/** Height of an analyser value above the graph's bottom as a fraction of the graph's height, 0..1. */
float traceLevelProportion (float levelDb);

/** The graph inside a view of this size: the view inset by the paddings, never negative. */
juce::Rectangle<float> graphRectangle (float viewWidth, float viewHeight, float paddingX, float paddingY);

/** Equal-tempered frequency of a MIDI note, A4 (69) = 440 Hz. */
float midiNoteFrequency (int midiNote);

/** Pitch class of a MIDI note counted in semitones above the root, 0..11 (negative notes too). */
int pitchClassAboveRoot (int midiNote, int rootNote);

/** Whether a scale ("mode" choice) holds a pitch class above its root. Unknown scales hold all twelve. */
bool scaleContains (int scaleIndex, int pitchClass);

/** Whether a note-grid filter ("noteGridFilter" choice) holds a pitch class. Unknown filters hold all twelve. */
bool filterContains (int filterIndex, int pitchClass);

/** A note is allowed when its pitch class above the root is in both the scale and the filter. */
bool isNoteAllowed (int midiNote, int rootNote, int scaleIndex, int filterIndex);

/** The nearest harmonic (1..128) of the lowest node; the frequency itself when there is none. */
float snapToHarmonic (float hz, float lowestNodeHz);

/** The allowed note nearest to the frequency in MIDI terms; of two equally near, the lower. */
float snapToAllowedNote (float hz, int rootNote, int scaleIndex, int filterIndex);
} // namespace KelvarisLum::Spectrum
