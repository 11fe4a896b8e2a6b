#pragma once

#include "SettingsNotices.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace KelvarisLum
{
/** Writes the standalone program's settings in place of the framework's own save: 3 seconds
    after the last change, as the framework would, and when asked at the quit. Each write goes
    through saveSettings, so only values the next start takes are written and a write that fails
    is told (SettingsNotices). The framework's save must be off in the settings' options. */
class SettingsKeeper : private juce::ChangeListener, private juce::Timer
{
public:
    SettingsKeeper (juce::PropertiesFile& settings, juce::StringArray parameterIds, SettingsNotices& notices);
    ~SettingsKeeper() override;

    /** Writes the settings when they changed since they were last written. */
    void saveIfNeeded();

    /** Tells now whether the settings could be written, without writing them: while the window
        is open, so that the notice comes before anything is lost. */
    void checkWritable();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void tellOutcome (const juce::Result& result);

    juce::PropertiesFile& settings;
    const juce::StringArray parameterIds;
    SettingsNotices& notices;

    JUCE_DECLARE_NON_COPYABLE (SettingsKeeper)
};
} // namespace KelvarisLum
