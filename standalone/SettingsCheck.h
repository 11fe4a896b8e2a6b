#pragma once

#include "processor/StateBlockReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>

/** The standalone program's settings file, checked before the framework reads it and what it
    holds checked before the framework's holder and window use it. A damaged file means starting
    from defaults, as the framework does for any settings file it cannot read. */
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

/** Where a damaged settings file is set aside: beside it, its name followed by ".damaged"; an
    older one there is replaced. */
juce::File setAsideFileFor (const juce::File& settingsFile);

/** Before the framework opens the settings file: moves the file to setAsideFileFor (file) when
    its text is not readable. False when a damaged file is still there (it could not be moved);
    the settings must then not be opened. */
bool setAsideDamagedSettingsFile (const juce::File& file);

/** After the framework read the settings, before anything uses them: when the state block under
    "filterState" states a size beyond the largest block, or the device setup under "audioSetup"
    (which the framework parses as XML) is not of the checked shape without text, every setting
    goes, and the result is true. The stored window position and the input-mute switch are
    rewritten as plain integers limited to what they can mean, so that the framework's integer
    reader and the window placement never overflow. */
bool makeSettingsSafe (juce::PropertySet& settings);
} // namespace KelvarisLum
