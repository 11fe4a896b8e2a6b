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

// The settings' state check reads blocks as the processor does, which needs its parameters.
juce::StringArray effectParameterIds()
{
    const std::unique_ptr<juce::AudioProcessor> effect (createPluginFilter());
    return KelvarisLum::parameterIdsOf (*effect);
}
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
    // Asked before the window exists, the request waits in the pipe until the message loop runs.
    quitSignals = std::make_unique<KelvarisLum::QuitSignals> ([this] { systemRequestedQuit(); });

    const auto options = KelvarisLum::makeProgramSettingsOptions();
    appProperties.setStorageParameters (options);

    // A settings file the program does not take is set aside before the framework reads it: the
    // program starts from defaults, as from any settings file it cannot read, and the user's
    // file is kept. Where it cannot be moved, the program runs without settings, so that no save
    // overwrites it.
    const auto file = options.getDefaultFile();
    const auto parameterIds = effectParameterIds();
    const auto setAside = KelvarisLum::setAsideRefusedSettingsFile (file, parameterIds);
    auto* settings = setAside.wasOk() ? openSettings (parameterIds) : nullptr;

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

    settingsNotices.showWhileOpen (mainWindow.get());

    if (setAside.failed())
        settingsNotices.cannotSetAside (file, setAside.getErrorMessage());
    else
        settingsKeeper->checkWritable();
}

juce::PropertiesFile* KelvarisLumStandaloneApp::openSettings (const juce::StringArray& parameterIds)
{
    auto* settings = appProperties.getUserSettings();
    KelvarisLum::limitStoredNumbers (*settings);
    settingsKeeper = std::make_unique<KelvarisLum::SettingsKeeper> (*settings, parameterIds, settingsNotices);
    return settings;
}

void KelvarisLumStandaloneApp::shutdown()
{
    // The window stores its position and the holder the device setup as they go.
    mainWindow = nullptr;

    if (settingsKeeper != nullptr)
        settingsKeeper->saveIfNeeded();

    quitSignals = nullptr;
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
