#pragma once

#include "processor/StateBlockReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>

/** What the standalone program takes from its settings file: checked before the framework's
    reader opens the file, and again before anything is written to it. A file the program does
    not take is set aside whole, so that nothing the user had is overwritten, and the program
    starts from defaults, as the framework does for any settings file it cannot read. */
namespace KelvarisLum
{
/** The largest settings file read: room for the largest state block as the framework's base64
    text (four characters for three bytes) and the rest. */
inline constexpr std::size_t maxSettingsFileBytes = maxStateBlockBytes / 3 * 4 + 1024 * 1024;

/** True when a settings file of these bytes is one the framework's reader takes safely: at most
    maxSettingsFileBytes long, of the shape hasSavedXmlShape describes with a root tagged
    "PROPERTIES" and no text but white space, and that root without attributes, as the framework
    writes it (its first reading takes only the file's first 8 KiB, so the root's start tag must
    be whole in any cut; it writes each value it reads as XML again on one line, which crashes on
    mixed text and elements). */
bool isReadableSettingsText (const void* data, std::size_t numBytes);

/** True when the program takes this value under this key, at start and when it saves:
    - written as the framework's writer writes it, alone in a settings file, the file is readable
      text (a value the writer stores as elements has the checked shape, and fits in the file's
      depth; no character is written as a reference that the reader refuses);
    - under "filterState": empty, or a block the processor restores (its state reader takes it
      with these parameter IDs), the stated size checked before the framework's base64 reader
      reserves it;
    - under "audioSetup": empty, or elements with the root "DEVICESETUP", as the framework's
      audio device manager writes them. */
bool acceptsSettingsValue (const juce::String& key, const juce::String& value, const juce::StringArray& parameterIds);

/** True when the program starts from this settings file as it is: there is none, or its text
    is readable, each value the framework's reader gives is accepted, and the file the
    framework's writer makes of them is readable text again. */
bool acceptsSettingsFile (const juce::File& file, const juce::StringArray& parameterIds);

/** Where a refused settings file is set aside: beside it, its name followed by ".damaged"; an
    older one there is replaced. */
juce::File setAsideFileFor (const juce::File& settingsFile);

/** Before the framework opens the settings file: moves a file the program does not take
    (acceptsSettingsFile) to setAsideFileFor (file). Fails, saying why, when such a file could
    not be moved: it is still there, and the settings must then not be opened, or a save would
    overwrite it. */
juce::Result setAsideRefusedSettingsFile (const juce::File& file, const juce::StringArray& parameterIds);

/** After the framework read the settings, before anything uses them: the stored window position
    and the input-mute switch are rewritten as plain integers limited to what they can mean, so
    that the framework's integer reader and the window placement never overflow. */
void limitStoredNumbers (juce::PropertySet& settings);

/** Before the settings are written: removes each value the next start would refuse
    (acceptsSettingsValue), and while the file the framework's writer makes of the rest would
    not be readable text (values that are each accepted but together beyond the file's limits),
    the values the program does not use, then all but the effect's state. Gives the text of the
    file the framework's writer makes of what stays: the next start takes it. */
juce::MemoryBlock keepOnlyAcceptedValues (juce::PropertySet& settings, const juce::StringArray& parameterIds);
} // namespace KelvarisLum
