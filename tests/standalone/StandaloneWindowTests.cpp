#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "VirtualDisplay.h"
#include "XWindowProbe.h"
#include "standalone/SettingsCheck.h"
#include "tests/support/DamagedStateTexts.h"
#include "tests/support/NamedCases.h"
#include "tests/support/StateBlocks.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

extern char** environ;

namespace
{
const std::string windowTitle ("Kelvaris-LUM");
constexpr int windowTimeoutMs = 30000;

std::optional<std::string> inheritedDisplay()
{
    if (const auto* display = std::getenv ("DISPLAY"))
        return std::string (display);

    return {};
}

/** The built program, started with the test's HOME and the given DISPLAY (none: unset). Its
    output goes to files in outputFolder, or is dropped. Killed when the test leaves it running. */
class StandaloneProgramRun
{
public:
    explicit StandaloneProgramRun (const std::optional<std::string>& display, const juce::File& outputFolder = {})
        : standardOutput (outputFolder.getChildFile ("stdout.txt")),
          standardError (outputFolder.getChildFile ("stderr.txt"))
    {
        // Everything the child needs is made before the fork: it only redirects and replaces itself.
        std::vector<std::string> environment;

        for (auto** entry = environ; *entry != nullptr; ++entry)
            if (std::string (*entry).rfind ("DISPLAY=", 0) != 0)
                environment.emplace_back (*entry);

        if (display.has_value())
            environment.push_back ("DISPLAY=" + *display);

        std::vector<char*> environmentPointers;

        for (auto& entry : environment)
            environmentPointers.push_back (entry.data());

        environmentPointers.push_back (nullptr);

        const auto devNull = std::string ("/dev/null");
        const auto outputPath = outputFolder == juce::File() ? devNull : standardOutput.getFullPathName().toStdString();
        const auto errorPath = outputFolder == juce::File() ? devNull : standardError.getFullPathName().toStdString();
        char* const arguments[] = { const_cast<char*> (KELVARIS_STANDALONE_EXE), nullptr };

        processId = fork();

        if (processId == 0)
        {
            dup2 (open ("/dev/null", O_RDONLY), STDIN_FILENO);
            dup2 (open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
            dup2 (open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            execve (KELVARIS_STANDALONE_EXE, arguments, environmentPointers.data());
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

    bool ended() const { return finished; }

    /** The exit status once the program ended within the time; -1 when it did not end or was
        ended by a signal (a crash). */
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
    const juce::File standardOutput, standardError;

private:
    bool running() const { return started() && ! finished; }

    bool finished = false;
};

/** Asks the program's window to close, as a user clicks its close button, and waits for the
    program to end; the exit status, or -1. The request is repeated each second: the framework
    reads X events when its connection has new data, and a request that arrived while it waited
    for the answer to a request of its own waits for the next event. */
int closeWindowAndWait (XWindowProbe::Connection& probe, StandaloneProgramRun& program)
{
    if (! probe.requestClose (windowTitle, program.processId))
        return -1;

    for (int waited = 0; waited < windowTimeoutMs; waited += 1000)
    {
        const auto status = program.waitForExit (1000);

        if (program.ended())
            return status;

        probe.requestClose (windowTitle, program.processId);
    }

    return -1;
}

juce::PropertiesFile readSettings()
{
    return juce::PropertiesFile (standaloneSettingsFile(), KelvarisLum::makeStandaloneSettingsOptions());
}

class StandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (probe.isOpen()) << "the window tests need an X display in DISPLAY";
        probe.createProtocolAtoms();
    }

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI framework;
    XWindowProbe::Connection& probe = XWindowProbe::defaultDisplay();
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

        StandaloneProgramRun program (inheritedDisplay());
        ASSERT_TRUE (program.started());

        const auto bounds = probe.waitForWindow (windowTitle, program.processId, windowTimeoutMs);
        EXPECT_GE (bounds.width, 900) << "the window should hold the editor";
        EXPECT_GE (bounds.height, 560) << "the window should hold the editor";

        ASSERT_EQ (closeWindowAndWait (probe, program), 0);

        const auto written = readSettings();
        ASSERT_TRUE (written.containsKey ("filterState"));
        EXPECT_TRUE (written.containsKey ("windowX"));
        EXPECT_TRUE (EffectStateSnapshot::ofSavedText (written.getValue ("filterState")) == expected);
        EXPECT_FALSE (KelvarisLum::setAsideFileFor (standaloneSettingsFile()).exists()) << "a file the program saved was set aside";
    }
}

// Logout, shutdown and kill end the program by SIGTERM: it saves as at any quit and ends with
// status 0 (it ended with 143 and lost the session).
TEST_F (StandaloneWindow, TheSystemsTerminationSignalSavesAndEndsWithStatusZero)
{
    StandaloneProgramRun program (inheritedDisplay());
    ASSERT_TRUE (program.started());
    probe.waitForWindow (windowTitle, program.processId, windowTimeoutMs);

    ASSERT_EQ (kill (program.processId, SIGTERM), 0);
    EXPECT_EQ (program.waitForExit (windowTimeoutMs), 0);

    const auto written = readSettings();
    EXPECT_TRUE (written.containsKey ("filterState"));
    EXPECT_TRUE (written.containsKey ("windowX")) << "the window's close did not run";
}

// Settings that cannot be written (here a folder in the file's place): the program runs and
// quits as ever and names the file and the reason on standard error, once.
TEST_F (StandaloneWindow, UnwritableSettingsAreNamedOnStandardError)
{
    const auto file = standaloneSettingsFile();
    ASSERT_TRUE (file.getChildFile ("in its place").createDirectory().wasOk());
    TemporaryFolder output { "kelvaris-standalone-output" };

    StandaloneProgramRun program (inheritedDisplay(), output.folder);
    ASSERT_TRUE (program.started());
    probe.waitForWindow (windowTitle, program.processId, windowTimeoutMs);
    ASSERT_EQ (closeWindowAndWait (probe, program), 0);

    EXPECT_EQ (program.standardError.loadFileAsString(),
               "Kelvaris-LUM: the settings cannot be saved to " + file.getFullPathName() + ": a folder is in its place\n");
}

// A damaged settings file stopped or froze the program at every start until the user found and
// deleted it: now the program sets it aside and starts from defaults, and its next start too.
TEST_F (StandaloneWindow, ADamagedSettingsFileMeansStartingFromDefaults)
{
    const auto refusedState = KelvarisLumTesting::stateBlockOfBytes (KelvarisLumTesting::nestedStateText (17)).toBase64Encoding();

    const std::pair<const char*, juce::String> damagedFiles[] = {
        { "a state of negative size",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"filterState\" val=\"-1.A\"/>\n</PROPERTIES>\n" },
        { "a processing instruction",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <?" "?>\n</PROPERTIES>\n" },
        // The quit never ended: the framework's writer parsed the value as XML.
        { "a value holding a processing instruction",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"lastStateFile\" val=\"&lt;a&gt;&lt;?" "?&gt;H&lt;/a&gt;\"/>\n</PROPERTIES>\n" },
        // A state the processor refuses, as a later version might write it: the quit saved a new
        // effect over it.
        { "a state the processor refuses",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"filterState\" val=\"" + refusedState + "\"/>\n</PROPERTIES>\n" },
    };

    for (const auto& [name, text] : damagedFiles)
    {
        SCOPED_TRACE (name);
        const auto file = standaloneSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
        const auto damagedFile = file.loadFileAsString();

        for (int run = 0; run < 2; ++run)
        {
            StandaloneProgramRun program (inheritedDisplay());
            ASSERT_TRUE (program.started());
            probe.waitForWindow (windowTitle, program.processId, windowTimeoutMs);
            ASSERT_EQ (closeWindowAndWait (probe, program), 0) << "run " << run + 1;
        }

        EXPECT_TRUE (readSettings().containsKey ("filterState")) << "the settings are written afresh";
        EXPECT_EQ (KelvarisLum::setAsideFileFor (file).loadFileAsString(), damagedFile)
            << "the damaged file is kept beside them";
    }
}

struct ScreenCase
{
    std::string name;
    int screenWidth, screenHeight;
    std::optional<juce::Rectangle<int>> workArea; // what a window manager with a task bar publishes
    std::optional<juce::Point<int>> storedPosition;
    XWindowProbe::WindowBounds expected;
};

void PrintTo (const ScreenCase& row, std::ostream* os)
{
    *os << row.name;
}

/** The program on a screen of a given size: the window's bounds as it opens, the title bar and
    the editor's corner on screen. */
class StandaloneWindowOnScreen : public ::testing::TestWithParam<ScreenCase>
{
protected:
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI framework;
};

TEST_P (StandaloneWindowOnScreen, OpensFittedIntoTheScreen)
{
    const auto& row = GetParam();

    if (! xvfbAvailable())
        GTEST_SKIP() << "Xvfb is not installed";

    VirtualDisplay screen (row.screenWidth, row.screenHeight);
    ASSERT_TRUE (screen.running()) << "could not start Xvfb";

    XWindowProbe::Connection probe (screen.name());
    ASSERT_TRUE (probe.isOpen());
    probe.createProtocolAtoms();

    if (row.workArea.has_value())
        probe.publishWorkArea (row.workArea->getX(), row.workArea->getY(), row.workArea->getWidth(),
                               row.workArea->getHeight());

    if (row.storedPosition.has_value())
    {
        auto seeded = readSettings();
        seeded.setValue ("windowX", row.storedPosition->x);
        seeded.setValue ("windowY", row.storedPosition->y);
        ASSERT_TRUE (seeded.save());
    }

    StandaloneProgramRun program (screen.name());
    ASSERT_TRUE (program.started());

    EXPECT_EQ (probe.waitForWindow (windowTitle, program.processId, windowTimeoutMs), row.expected);

    EXPECT_EQ (closeWindowAndWait (probe, program), 0);
}

const ScreenCase screenCases[] = {
    // The design size with its title and notice bars, where the framework puts it.
    { "LargeScreenUnchanged", 1920, 1200, {}, {}, { 369, 201, 1188, 804 } },
    { "Laptop1366x768WithTaskBar", 1366, 768, juce::Rectangle<int> (0, 0, 1366, 728), {}, { 89, 0, 1188, 728 } },
    { "Screen1024x768", 1024, 768, {}, {}, { 0, 0, 1024, 768 } },
    { "StoredPositionOffScreen", 1024, 768, {}, juce::Point<int> (2500, 1800), { 0, 0, 1024, 768 } },
    // A damaged settings file: limited before the framework's window or the placement adds to it.
    { "StoredPositionNearTheIntLimit", 1024, 768, {}, juce::Point<int> (2147483000, 2147483000), { 0, 0, 1024, 768 } },
};

INSTANTIATE_TEST_SUITE_P (Screens, StandaloneWindowOnScreen, ::testing::ValuesIn (screenCases),
                          KelvarisLumTesting::NamedCase());

struct NoDisplayCase
{
    std::string name;
    std::optional<std::string> display; // none: DISPLAY unset
};

void PrintTo (const NoDisplayCase& row, std::ostream* os)
{
    *os << row.name;
}

/** The program started where no window can open: one line on standard error, status 1, and
    no settings written. The smoke tests need no display (check-smoke-tests.sh). */
class StandaloneWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase>
{
protected:
    TemporaryHome home;
    TemporaryFolder output { "kelvaris-standalone-output" };
};

/** A display name that no server answers to. */
std::string unusedDisplayName()
{
    for (int number = 7100;; ++number)
        if (! displayNumberInUse (number))
            return ":" + std::to_string (number);
}

TEST_P (StandaloneWithoutDisplay, SaysWhatIsMissingAndEndsWithStatusOne)
{
    const auto& row = GetParam();

    // With no DISPLAY the framework tries the usual first display, :0.
    if (! row.display.has_value() && XWindowProbe::Connection (":0").isOpen())
        GTEST_SKIP() << "an X server answers on :0";

    StandaloneProgramRun program (row.display.has_value() ? std::optional<std::string> (unusedDisplayName())
                                                          : std::nullopt,
                                  output.folder);
    ASSERT_TRUE (program.started());
    EXPECT_EQ (program.waitForExit (windowTimeoutMs), 1) << "-1: it crashed or hung";

    EXPECT_EQ (program.standardOutput.loadFileAsString(), "");

    const auto errorLines = juce::StringArray::fromLines (program.standardError.loadFileAsString().trimEnd());
    ASSERT_EQ (errorLines.size(), 1) << program.standardError.loadFileAsString();
    EXPECT_TRUE (errorLines[0].startsWith ("Kelvaris-LUM: no display to open the window on")) << errorLines[0];
    EXPECT_TRUE (errorLines[0].contains (row.display.has_value() ? "cannot be opened" : "DISPLAY is not set"))
        << errorLines[0];
    EXPECT_TRUE (errorLines[0].contains ("xvfb-run")) << errorLines[0];

    EXPECT_FALSE (standaloneSettingsFile().getParentDirectory().exists()) << "no settings are written";
}

const NoDisplayCase noDisplayCases[] = {
    { "DisplayUnset", std::nullopt },
    { "DisplayWithoutServer", std::string ("unused") },
};

INSTANTIATE_TEST_SUITE_P (Starts, StandaloneWithoutDisplay, ::testing::ValuesIn (noDisplayCases),
                          KelvarisLumTesting::NamedCase());
} // namespace
