#pragma once

#include <juce_core/juce_core.h>

namespace KelvarisLum::Musical
{
/** Sharp note names of pitch classes 0 to 11; MIDI note 60 is "C4". */
extern const char* const noteNames[12];
} // namespace KelvarisLum::Musical

/** The choices of the "noteGridFilter" parameter and the editor's note-grid combo box. */
juce::StringArray noteGridFilterNames();
