#include "KelvarisLumStandaloneApp.h"

#include "CommandLineOptions.h"
#include "ConsoleAttachment.h"
#include "MissingDisplay.h"
#include "SettingsCheck.h"
#include "SettingsOptions.h"
#include "SmokeTests.h"
#include "WindowFit.h"

#include <iostream>

namespace
{
// A modal dialog of the window (Audio/MIDI settings, a file chooser) refers to the holder
// and its device manager; dismissed ones are deleted by the next turns of the message loop.
constexpr int modalDismissalRetryMs = 100;
} // namespace

KelvarisLumStandaloneApp::~KelvarisLumStandaloneApp()
{
    mainWindow = nullptr;
}

const juce::String KelvarisLumStandaloneApp::getApplicationName()
{
    return "Kelvaris-LUM";
}

const juce::String KelvarisLumStandaloneApp::getApplicationVersion()
{
    return "0.1.3";
}

bool KelvarisLumStandaloneApp::moreThanOneInstanceAllowed()
{
    return true;
}

void KelvarisLumStandaloneApp::initialise (const juce::String& commandLineText)
{
    const auto choice = KelvarisLum::chooseStartup (commandLineText);

    if (choice == KelvarisLum::StartupChoice::openWindow)
    {
        if (KelvarisLum::displayAvailable())
            openWindow();
        else
            reportMissingDisplay();

        return;
    }

    smokeTestMode = true;
    runSmokeTest (choice == KelvarisLum::StartupChoice::processorSmokeTest);
    quit();
}

void KelvarisLumStandaloneApp::runSmokeTest (bool processorTest)
{
    KelvarisLum::attachToParentConsole();

    smokeTestPassed = processorTest ? KelvarisLum::runProcessorSmokeTest()
                                    : KelvarisLum::runEditorSmokeTest();

    // Scripts and CI read the outcome from the exit status as well as from the lines.
    setApplicationReturnValue (smokeTestPassed ? 0 : 1);
}

void KelvarisLumStandaloneApp::reportMissingDisplay()
{
    KelvarisLum::attachToParentConsole();
    std::cerr << KelvarisLum::describeMissingDisplay().toStdString() << std::endl;

    // Before any settings, holder or window exist: nothing is written.
    setApplicationReturnValue (1);
    quit();
}

void KelvarisLumStandaloneApp::openWindow()
{
    const auto options = KelvarisLum::makeStandaloneSettingsOptions();
    appProperties.setStorageParameters (options);

    // A damaged settings file is set aside before the framework reads it, and what the framework
    // read is checked before its holder and window use it: the program starts from defaults, as
    // from any settings file it cannot read. Where a damaged file cannot be moved, the program
    // runs without settings.
    juce::PropertiesFile* settings = nullptr;

    if (KelvarisLum::setAsideDamagedSettingsFile (options.getDefaultFile()))
    {
        settings = appProperties.getUserSettings();

        // Values that would stop the program go with the rest; the file they came in is kept.
        if (KelvarisLum::makeSettingsSafe (*settings))
            options.getDefaultFile().copyFileTo (KelvarisLum::setAsideFileFor (options.getDefaultFile()));
    }

    // The window makes the holder itself from these: settings not owned, no preferred device
    // or setup, the processor's own bus layout, MIDI inputs only as recorded in the setup.
    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(),
                                                                 juce::Colour (11, 13, 20),
                                                                 settings,
                                                                 false,
                                                                 juce::String(),
                                                                 nullptr,
                                                                 juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                 false);
    KelvarisLum::fitIntoDisplays (*mainWindow, settings);
    mainWindow->setVisible (true);
}

void KelvarisLumStandaloneApp::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void KelvarisLumStandaloneApp::anotherInstanceStarted (const juce::String&)
{
}

void KelvarisLumStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // Quitting now would delete the holder under a dialog that still uses it: dismiss the
    // dialogs and finish the quit once the message loop has deleted them.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (modalDismissalRetryMs, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new KelvarisLumStandaloneApp();
}
