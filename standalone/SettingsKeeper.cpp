/*
 * Saves the settings 3 seconds after the last change and whenever it is asked to. A change
 * broadcast by the properties file restarts a timer, and the timer's callback runs saveIfNeeded.
 * saveSettings and checkSettingsCanBeWritten write the file, and their Result goes to the notices:
 * success clears the notices' memory, and failure reports the file and reason. The constructor
 * registers the listener and the destructor unregisters it.
 */
#include "SettingsKeeper.h"

#include "SettingsWriter.h"

namespace KelvarisLum
{
namespace
{
// The framework's own delay between a change and its save.
constexpr int saveDelayMs = 3000;
} // namespace

SettingsKeeper::SettingsKeeper (juce::PropertiesFile& settingsToKeep, juce::StringArray ids, SettingsNotices& noticesToUse)
    : settings (settingsToKeep), parameterIds (std::move (ids)), notices (noticesToUse)
{
    settings.addChangeListener (this);
}

SettingsKeeper::~SettingsKeeper()
{
    settings.removeChangeListener (this);
}

void SettingsKeeper::saveIfNeeded()
{
    // A juce::Timer fires again and again until it is stopped, so stopping it here turns each
    // burst of changes into a single save.
    stopTimer();

    if (settings.needsToBeSaved())
        tellOutcome (saveSettings (settings, parameterIds));
}

void SettingsKeeper::checkWritable()
{
    tellOutcome (checkSettingsCanBeWritten (settings, parameterIds));
}

void SettingsKeeper::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // startTimer restarts a running countdown, so ten changes a second apart are saved once, 3
    // seconds after the tenth.
    startTimer (saveDelayMs);
}

void SettingsKeeper::timerCallback()
{
    saveIfNeeded();
}

void SettingsKeeper::tellOutcome (const juce::Result& result)
{
    if (result.wasOk())
        notices.settingsWritten();
    else
        notices.cannotSave (settings.getFile(), result.getErrorMessage());
}
} // namespace KelvarisLum
