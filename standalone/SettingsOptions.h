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
} // namespace KelvarisLum
