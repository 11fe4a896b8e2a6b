#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "editor/PluginEditor.h"
#include "standalone/KelvarisLumStandaloneApp.h"

#include <csignal>
#include <optional>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
/** The application object driven by hand on this thread, as the framework's start-up would. */
class StandaloneAppFixture : public ::testing::Test
{
protected:
    StandaloneAppFixture()
    {
        juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
        app.reset (juce_CreateApplication());
    }

    ~StandaloneAppFixture() override
    {
        if (app != nullptr)
            app->shutdown();

        app.reset();
    }

    static juce::StandaloneFilterWindow* findWindow()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return window;

        return nullptr;
    }

    static bool quitRequested()
    {
        return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    }

    /** Opens the window and gives the effect a state unlike its defaults: that state, or none
        when no window opened. */
    std::optional<EffectStateSnapshot> openWithDistinctState()
    {
        app->initialise ({});
        auto* window = findWindow();

        if (window == nullptr)
            return {};

        auto& processor = dynamic_cast<KelvarisLumAudioProcessor&> (*window->getAudioProcessor());
        giveDistinctState (processor);
        return EffectStateSnapshot::of (processor);
    }

    /** Shuts the application down as the framework does after a quit, then checks that the
        settings file holds the effect's state as it was. */
    void expectShutdownStores (const EffectStateSnapshot& expected)
    {
        app->shutdown();
        app.reset();

        juce::PropertiesFile written (standaloneSettingsFile(), KelvarisLum::makeProgramSettingsOptions());
        ASSERT_TRUE (written.containsKey ("filterState"));
        EXPECT_TRUE (EffectStateSnapshot::ofSavedText (written.getValue ("filterState")) == expected);
    }

    static void runMessageLoopFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (! quitRequested() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::JUCEApplicationBase> app;
};

TEST_F (StandaloneAppFixture, WindowShowsTheEditorUnderItsTitleAndColour)
{
    app->initialise ({});

    auto* window = findWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Kelvaris-LUM");
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (11, 13, 20));
    EXPECT_TRUE (window->isVisible());

    auto* processor = dynamic_cast<KelvarisLumAudioProcessor*> (window->getAudioProcessor());
    ASSERT_NE (processor, nullptr);
    EXPECT_NE (dynamic_cast<KelvarisLumAudioProcessorEditor*> (processor->getActiveEditor()), nullptr);
}

TEST_F (StandaloneAppFixture, SystemQuitStoresTheStateBeforeQuitting)
{
    if (! processorSavesState())
        GTEST_SKIP() << "the processor writes no state block yet";

    const auto expected = openWithDistinctState();
    ASSERT_TRUE (expected.has_value());

    app->systemRequestedQuit();
    EXPECT_TRUE (quitRequested());
    expectShutdownStores (*expected);
}

// Settings that cannot be written are told at the start, while the user can still act: one line
// naming the file and the reason, and a notice in the window. The quit's save fails for the same
// reason and adds no line; the program quits as ever.
TEST_F (StandaloneAppFixture, UnwritableSettingsAreToldOnceAtTheStart)
{
    const auto file = standaloneSettingsFile();
    ASSERT_TRUE (file.getChildFile ("in its place").createDirectory().wasOk());
    const juce::StringArray expectedLines ("Kelvaris-LUM: the settings cannot be saved to " + file.getFullPathName()
                                           + ": a folder is in its place");

    CapturedStandardError errors;
    app->initialise ({});
    ASSERT_NE (findWindow(), nullptr);
    EXPECT_EQ (errors.lines(), expectedLines);

    auto* notice = shownNotice();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Kelvaris-LUM");

    app->systemRequestedQuit();
    runMessageLoopFor (2000);
    EXPECT_TRUE (quitRequested());

    app->shutdown();
    app.reset();
    EXPECT_EQ (errors.lines(), expectedLines);
}

struct QuitSignalCase
{
    const char* name;
    int signal;
};

class StandaloneQuitSignal : public StandaloneAppFixture, public ::testing::WithParamInterface<QuitSignalCase>
{
};

// The signals by which the system and the user ask the program to end are its system quit
// request: the effect's state is stored and the program quits.
TEST_P (StandaloneQuitSignal, StoresTheStateAndQuits)
{
    const auto expected = openWithDistinctState();
    ASSERT_TRUE (expected.has_value());

    ASSERT_EQ (raise (GetParam().signal), 0);
    runMessageLoopFor (2000);
    EXPECT_TRUE (quitRequested());
    expectShutdownStores (*expected);
}

const QuitSignalCase quitSignalCases[] = {
    { "Terminate", SIGTERM },
    { "HangUp", SIGHUP },
    { "Interrupt", SIGINT },
};

INSTANTIATE_TEST_SUITE_P (Signals, StandaloneQuitSignal, ::testing::ValuesIn (quitSignalCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

struct ModalDialogCase
{
    const char* name;
    void (*open) (juce::StandaloneFilterWindow&);
    bool deletedByTheMessageLoop; // else its owner, the holder, deletes it
};

class StandaloneQuitWithDialog : public StandaloneAppFixture,
                                 public ::testing::WithParamInterface<ModalDialogCase>
{
};

TEST_P (StandaloneQuitWithDialog, WaitsUntilTheDialogIsDismissed)
{
    app->initialise ({});
    auto* window = findWindow();
    ASSERT_NE (window, nullptr);

    GetParam().open (*window);
    runMessageLoopFor (100);

    auto* modalManager = juce::ModalComponentManager::getInstance();
    ASSERT_GT (modalManager->getNumModalComponents(), 0);
    juce::Component::SafePointer<juce::Component> dialog (modalManager->getModalComponent (0));

    app->systemRequestedQuit();

    // The dialog refers to the holder and its device manager: the quit must wait for it.
    EXPECT_FALSE (quitRequested());
    EXPECT_EQ (modalManager->getNumModalComponents(), 0);

    runMessageLoopFor (2000);

    EXPECT_TRUE (quitRequested());
    EXPECT_NE (findWindow(), nullptr);

    if (GetParam().deletedByTheMessageLoop)
    {
        EXPECT_EQ (dialog.getComponent(), nullptr);
    }
}

const ModalDialogCase modalDialogCases[] = {
    { "AudioSettings", [] (juce::StandaloneFilterWindow& w) { w.pluginHolder->showAudioSettingsDialog(); }, true },
    { "SaveStateChooser", [] (juce::StandaloneFilterWindow& w) { w.pluginHolder->askUserToSaveState(); }, false },
    { "LoadStateChooser", [] (juce::StandaloneFilterWindow& w) { w.pluginHolder->askUserToLoadState(); }, false },
};

INSTANTIATE_TEST_SUITE_P (Dialogs, StandaloneQuitWithDialog, ::testing::ValuesIn (modalDialogCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

struct SmokePathCase
{
    const char* name;
    const char* commandLine;
};

class StandaloneSmokePath : public StandaloneAppFixture,
                            public ::testing::WithParamInterface<SmokePathCase>
{
};

TEST_P (StandaloneSmokePath, OpensNoWindowAndWritesNoSettings)
{
    app->initialise (GetParam().commandLine);
    EXPECT_TRUE (quitRequested());
    EXPECT_EQ (findWindow(), nullptr);

    app->shutdown();
    app.reset();
    EXPECT_FALSE (standaloneSettingsFile().exists());
    EXPECT_FALSE (standaloneSettingsFile().getParentDirectory().exists());
}

const SmokePathCase smokePathCases[] = {
    { "ProcessorTest", "--processor-smoke-test" },
    { "EditorTest", "--smoke-test" },
};

INSTANTIATE_TEST_SUITE_P (Options, StandaloneSmokePath, ::testing::ValuesIn (smokePathCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
