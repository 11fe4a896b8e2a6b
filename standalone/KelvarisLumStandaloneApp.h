#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "QuitSignals.h"
#include "SettingsKeeper.h"
#include "SettingsNotices.h"

#include <memory>

/** The standalone program: the framework's plug-in window around the effect, with a per-user
    settings file, or one of the command-line smoke tests in place of the window. */
class KelvarisLumStandaloneApp : public juce::JUCEApplication
{
public:
    KelvarisLumStandaloneApp() = default;
    ~KelvarisLumStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLineText) override;
    void shutdown() override;

    void anotherInstanceStarted (const juce::String& commandLineText) override;
    void systemRequestedQuit() override;

private:
    void runSmokeTest (bool processorTest);
    void openWindow();
    juce::PropertiesFile* openSettings (const juce::StringArray& parameterIds);
    void reportMissingDisplay();

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    bool smokeTestMode = false;
    bool smokeTestPassed = false;

    // The window path's: what writes the settings, what tells when they cannot be kept, and
    // the system's quit requests by signal.
    KelvarisLum::SettingsNotices settingsNotices;
    std::unique_ptr<KelvarisLum::SettingsKeeper> settingsKeeper;
    std::unique_ptr<KelvarisLum::QuitSignals> quitSignals;

    JUCE_DECLARE_NON_COPYABLE (KelvarisLumStandaloneApp)
};
