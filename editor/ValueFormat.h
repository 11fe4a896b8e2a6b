#pragma once

#include <juce_core/juce_core.h>

/** The editor's value texts: grid labels, status line and knob values. */
namespace KelvarisLum::ValueFormat
{
/** "440 Hz" below 1 kHz; "1.23 kHz" below 10 kHz; "12.3 kHz" from there on. */
juce::String formatHz (float hz);

/** Signed with one decimal: "+0.0 dB", "-12.5 dB". */
juce::String formatDb (float db);

/** Nearest note name and octave with the deviation in cents: "A4 on note", "A4 +38.9 ct". */
juce::String formatNoteLabel (float hz);
} // namespace KelvarisLum::ValueFormat
