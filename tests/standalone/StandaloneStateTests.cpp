// The program's saved state reaches the processor through the framework's holder; a damaged
// one in the settings file must leave the effect as a new one, and the program running.

#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "standalone/KelvarisLumStandaloneApp.h"
#include "support/NamedCases.h"
#include "support/StateBlocks.h"

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
struct SettingsStateCase
{
    const char* name;
    std::function<juce::MemoryBlock()> block;
    std::function<void (KelvarisLumAudioProcessor&)> check;
};

class StandaloneSettingsState : public ::testing::TestWithParam<SettingsStateCase>
{
protected:
    StandaloneSettingsState()
    {
        juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
        app.reset (juce_CreateApplication());
    }

    ~StandaloneSettingsState() override
    {
        app->shutdown();
        app.reset();
    }

    /** The processor of the program's window, started on settings that hold the block. */
    KelvarisLumAudioProcessor* startWith (const juce::MemoryBlock& block)
    {
        {
            juce::PropertiesFile seeded (standaloneSettingsFile(), KelvarisLum::makeStandaloneSettingsOptions());
            seeded.setValue ("filterState", block.toBase64Encoding());

            if (! seeded.save())
                return nullptr;
        }

        app->initialise ({});

        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return dynamic_cast<KelvarisLumAudioProcessor*> (window->getAudioProcessor());

        return nullptr;
    }

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::JUCEApplicationBase> app;
};

void expectANewProcessorsState (KelvarisLumAudioProcessor& processor)
{
    KelvarisLumAudioProcessor fresh;
    EXPECT_TRUE (EffectStateSnapshot::of (processor) == EffectStateSnapshot::of (fresh));
}
} // namespace

TEST_P (StandaloneSettingsState, RestoresWhatTheBlockAllows)
{
    auto* processor = startWith (GetParam().block());
    ASSERT_NE (processor, nullptr);
    GetParam().check (*processor);
}

using KelvarisLumTesting::stateBlock;
using KelvarisLumTesting::stateBlockOfBytes;

const SettingsStateCase settingsStateCases[] = {
    { "TextEndingInsideAUtf8Sequence",
      [] { return stateBlockOfBytes ("<PARAMETERS>\xF1", std::nullopt, 0x21324356u, false); }, expectANewProcessorsState },
    { "StrayUtf8ByteInAValue",
      [] { return stateBlockOfBytes ("<PARAMETERS><PARAM id=\"mix\" value=\"0.\xB6" "5\"/><Nodes><Node index=\"1\"/></Nodes></PARAMETERS>"); },
      expectANewProcessorsState },
    { "LongExponents",
      [] { return stateBlock ("<PARAMETERS><PARAM id=\"mix\" value=\"2e-9999999999\"/><PARAM id=\"steepness\" value=\"1e9999999999\"/>"
                              "<Nodes><Node index=\"1\" frequencyHz=\"800\"/></Nodes></PARAMETERS>"); },
      [] (KelvarisLumAudioProcessor& p)
      {
          EXPECT_EQ (p.parameters.getRawParameterValue ("mix")->load(), 0.0f);
          // Infinite: the default, not the top of the range.
          EXPECT_EQ (p.parameters.getRawParameterValue ("steepness")->load(), 0.55f);
          EXPECT_TRUE (p.copyNodes()[1].active);
      } },
};

INSTANTIATE_TEST_SUITE_P (Blocks, StandaloneSettingsState, ::testing::ValuesIn (settingsStateCases),
                          KelvarisLumTesting::NamedCase());
