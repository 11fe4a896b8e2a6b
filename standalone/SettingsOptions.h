#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace KelvarisLum
{
/** Where the standalone program keeps its per-user settings: the framework's per-user
    application-data folder, a subfolder and a file named after the application. */
inline juce::PropertiesFile::Options makeStandaloneSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kelvaris-LUM";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

/** The options the program opens its settings file with: those above, with the framework's own
    saving off. The program's settings keeper writes the file, 3 seconds after a change as the
    framework would, and at the quit; it checks every value before it is written and tells when a
    write fails (SettingsKeeper). */
inline juce::PropertiesFile::Options makeProgramSettingsOptions()
{
    auto options = makeStandaloneSettingsOptions();
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}
} // namespace KelvarisLum
