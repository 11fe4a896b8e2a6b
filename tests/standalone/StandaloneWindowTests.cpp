#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "XWindowProbe.h"

namespace
{
const juce::String windowTitle ("Kelvaris-LUM");

/** The built program on the display in DISPLAY, started with the test's HOME. */
class StandaloneProgramRun
{
public:
    StandaloneProgramRun()
    {
        started = process.start (juce::StringArray { KELVARIS_STANDALONE_EXE }, 0);
    }

    ~StandaloneProgramRun()
    {
        if (process.isRunning())
            process.kill();
    }

    bool started = false;
    juce::ChildProcess process;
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
        ASSERT_TRUE (program.started);

        const auto size = XWindowProbe::waitForWindow (windowTitle.toStdString(), 30000);
        EXPECT_GE (size.width, 900) << "the window should hold the editor";
        EXPECT_GE (size.height, 560) << "the window should hold the editor";

        ASSERT_TRUE (XWindowProbe::requestClose (windowTitle.toStdString()));
        ASSERT_TRUE (program.process.waitForProcessToFinish (30000));
        EXPECT_EQ (program.process.getExitCode(), 0u);

        const auto written = readSettings();
        ASSERT_TRUE (written.containsKey ("filterState"));
        EXPECT_TRUE (written.containsKey ("windowX"));
        EXPECT_TRUE (EffectStateSnapshot::ofSavedText (written.getValue ("filterState")) == expected);
    }
}
} // namespace
