#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Writing the standalone program's settings file, in the framework's form, with the reason
    when it cannot be written: the framework's own save only says whether it wrote. */
namespace KelvarisLum
{
/** Writes the settings as the framework's settings writer does, after keepOnlyAcceptedValues:
    into a new file beside the settings file, then moved over it, so that a failed write leaves
    the old file as it was. Marks the settings saved when written; otherwise fails with the
    reason, e.g. "a folder is in its place" or the system's "Permission denied". */
juce::Result saveSettings (juce::PropertiesFile& settings, const juce::StringArray& parameterIds);

/** Whether the settings could be written now: the file they would be written as is made and
    removed again; the settings file itself is left as it is. Fails with the reason, as
    saveSettings would. */
juce::Result checkSettingsCanBeWritten (juce::PropertiesFile& settings, const juce::StringArray& parameterIds);
} // namespace KelvarisLum
