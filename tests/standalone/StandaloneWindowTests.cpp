#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "XWindowProbe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const juce::String windowTitle ("Kelvaris-LUM");

/** The built program on the display in DISPLAY, started with the test's HOME; its output is
    dropped. Killed when the test leaves it running. */
class StandaloneProgramRun
{
public:
    StandaloneProgramRun()
    {
        processId = fork();

        if (processId == 0)
        {
            const auto devNull = open ("/dev/null", O_RDWR);
            dup2 (devNull, STDIN_FILENO);
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
            execl (KELVARIS_STANDALONE_EXE, KELVARIS_STANDALONE_EXE, static_cast<char*> (nullptr));
            _exit (127);
        }
    }

    ~StandaloneProgramRun()
    {
        if (running())
        {
            kill (processId, SIGKILL);
            waitpid (processId, nullptr, 0);
        }
    }

    bool started() const { return processId > 0; }

    /** The exit status once the program ended within the time, else -1. */
    int waitForExit (int timeoutMs)
    {
        for (int waited = 0; waited <= timeoutMs; waited += 50)
        {
            int status = 0;

            if (waitpid (processId, &status, WNOHANG) == processId)
            {
                finished = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            }

            juce::Thread::sleep (50);
        }

        return -1;
    }

    pid_t processId = -1;

private:
    bool running() const { return started() && ! finished; }

    bool finished = false;
};

class StandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (XWindowProbe::displayAvailable()) << "the window tests need an X display in DISPLAY";
        XWindowProbe::createProtocolAtoms();
    }

    juce::PropertiesFile readSettings() const
    {
        return juce::PropertiesFile (standaloneSettingsFile(), KelvarisLum::makeStandaloneSettingsOptions());
    }

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI framework;
};

TEST_F (StandaloneWindow, ClosingStoresTheStateAndTheNextStartRestoresIt)
{
    if (! processorSavesState())
        GTEST_SKIP() << "the processor writes no state block yet";

    EffectStateSnapshot expected;

    {
        KelvarisLumAudioProcessor processor;
        giveDistinctState (processor);
        expected = EffectStateSnapshot::of (processor);

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        auto seeded = readSettings();
        seeded.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (seeded.save());
    }

    // Each start must restore what the previous close stored: a start that lost the state
    // would store the defaults on its close.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run + 1));

        StandaloneProgramRun program;
        ASSERT_TRUE (program.started());

        const auto size = XWindowProbe::waitForWindow (windowTitle.toStdString(), program.processId, 30000);
        EXPECT_GE (size.width, 900) << "the window should hold the editor";
        EXPECT_GE (size.height, 560) << "the window should hold the editor";

        ASSERT_TRUE (XWindowProbe::requestClose (windowTitle.toStdString(), program.processId));
        EXPECT_EQ (program.waitForExit (30000), 0);

        const auto written = readSettings();
        ASSERT_TRUE (written.containsKey ("filterState"));
        EXPECT_TRUE (written.containsKey ("windowX"));
        EXPECT_TRUE (EffectStateSnapshot::ofSavedText (written.getValue ("filterState")) == expected);
    }
}
} // namespace
