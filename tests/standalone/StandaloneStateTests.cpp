// The program's saved state reaches the processor through the framework's holder; a damaged
// one in the settings file must leave the effect as a new one, and the program running. A
// damaged settings file means starting from defaults.

#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "standalone/KelvarisLumStandaloneApp.h"
#include "standalone/SettingsCheck.h"
#include "standalone/WindowPlacement.h"
#include "support/DamagedStateTexts.h"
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

/** The application object started by hand on this thread, on the settings file that the test
    leaves in a HOME of its own. */
class StandaloneSettingsFile : public ::testing::Test
{
protected:
    StandaloneSettingsFile()
    {
        juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
        app.reset (juce_CreateApplication());
    }

    ~StandaloneSettingsFile() override
    {
        if (app != nullptr)
            app->shutdown();

        app.reset();
    }

    /** Ends the program as the framework does after a quit request, then starts it anew. */
    void restart()
    {
        app->shutdown();
        app.reset();
        app.reset (juce_CreateApplication());
    }

    /** The program's window, started on a settings file of these bytes, as a user or another
        program left it. */
    juce::StandaloneFilterWindow* startWith (const std::string& bytes)
    {
        const auto file = standaloneSettingsFile();

        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.data(), bytes.size()))
            return nullptr;

        return start();
    }

    juce::StandaloneFilterWindow* start()
    {
        app->initialise ({});

        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return window;

        return nullptr;
    }

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::JUCEApplicationBase> app;
};

class StandaloneSettingsState : public StandaloneSettingsFile, public ::testing::WithParamInterface<SettingsStateCase>
{
protected:
    /** The processor of the program's window, started on settings that hold the block. */
    KelvarisLumAudioProcessor* startWithState (const juce::MemoryBlock& block)
    {
        {
            juce::PropertiesFile seeded (standaloneSettingsFile(), KelvarisLum::makeStandaloneSettingsOptions());
            seeded.setValue ("filterState", block.toBase64Encoding());

            if (! seeded.save())
                return nullptr;
        }

        auto* window = start();
        return window != nullptr ? dynamic_cast<KelvarisLumAudioProcessor*> (window->getAudioProcessor()) : nullptr;
    }
};

void expectANewProcessorsState (KelvarisLumAudioProcessor& processor)
{
    KelvarisLumAudioProcessor fresh;
    EXPECT_TRUE (EffectStateSnapshot::of (processor) == EffectStateSnapshot::of (fresh));
}
} // namespace

TEST_P (StandaloneSettingsState, RestoresWhatTheBlockAllows)
{
    auto* processor = startWithState (GetParam().block());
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
          // Infinite: the top of the range.
          EXPECT_EQ (p.parameters.getRawParameterValue ("steepness")->load(), 1.0f);
          EXPECT_TRUE (p.copyNodes()[1].active);
      } },
    { "InfinityIsLimited",
      [] { return stateBlock ("<PARAMETERS><PARAM id=\"globalGainDb\" value=\"inf\"/><PARAM id=\"noise\" value=\"1e400\"/>"
                              "<Nodes><Node index=\"1\" frequencyHz=\"inf\" gainDb=\"-inf\"/></Nodes></PARAMETERS>"); },
      [] (KelvarisLumAudioProcessor& p)
      {
          EXPECT_EQ (p.parameters.getRawParameterValue ("globalGainDb")->load(), 48.0f);
          EXPECT_EQ (p.parameters.getRawParameterValue ("noise")->load(), 1.0f);
          EXPECT_GT (p.copyNodes()[1].frequencyHz, 20000.0f);
          EXPECT_EQ (p.copyNodes()[1].gainDb, -24.0f);
      } },
};

INSTANTIATE_TEST_SUITE_P (Blocks, StandaloneSettingsState, ::testing::ValuesIn (settingsStateCases),
                          KelvarisLumTesting::NamedCase());

// The blocks that crashed, froze or emptied the effect, held in the settings as the framework
// keeps a state: the program starts, with a new effect.
std::vector<SettingsStateCase> damagedBlockCases()
{
    std::vector<SettingsStateCase> cases;

    for (const auto& row : KelvarisLumTesting::damagedStateTexts())
        cases.push_back ({ row.name, [text = row.text] { return stateBlockOfBytes (text); }, expectANewProcessorsState });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (DamagedBlocks, StandaloneSettingsState, ::testing::ValuesIn (damagedBlockCases()),
                          KelvarisLumTesting::NamedCase());

//==============================================================================
namespace
{
/** A settings file as the framework writes it, holding a marker and these further values. */
std::string settingsText (const juce::StringPairArray& values)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"marker\" val=\"kept\"/>\n");

    for (const auto& key : values.getAllKeys())
        text << "  <VALUE name=\"" << key << "\" val=\"" << values[key] << "\"/>\n";

    return (text + "</PROPERTIES>\n").toStdString();
}

std::string settingsText (const char* key, const juce::String& value)
{
    juce::StringPairArray values;
    values.set (key, value);
    return settingsText (values);
}

struct SettingsFileCase
{
    std::string name;
    std::function<std::string()> bytes;
};

void PrintTo (const SettingsFileCase& row, std::ostream* os)
{
    *os << row.name;
}

class StandaloneDamagedSettings : public StandaloneSettingsFile, public ::testing::WithParamInterface<SettingsFileCase> {};
} // namespace

// A damaged settings file means starting from defaults, at once and at every later start; the
// file is kept beside the new settings as it was.
TEST_P (StandaloneDamagedSettings, StartsFromDefaults)
{
    const auto bytes = GetParam().bytes();
    auto* window = startWith (bytes);
    ASSERT_NE (window, nullptr) << "the program must open its window";

    juce::MemoryBlock setAside;
    EXPECT_TRUE (KelvarisLum::setAsideFileFor (standaloneSettingsFile()).loadFileAsData (setAside));
    EXPECT_TRUE (setAside == juce::MemoryBlock (bytes.data(), bytes.size())) << "the damaged file must be kept as it was";

    auto* processor = dynamic_cast<KelvarisLumAudioProcessor*> (window->getAudioProcessor());
    ASSERT_NE (processor, nullptr);
    expectANewProcessorsState (*processor);

    if (auto* settings = window->pluginHolder->settings.get())
    {
        EXPECT_FALSE (settings->containsKey ("marker")) << "settings kept from a damaged file";
    }
}

TEST_F (StandaloneSettingsFile, ASettingsFileAsTheFrameworkWritesItIsKept)
{
    KelvarisLumAudioProcessor source;
    giveDistinctState (source);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    juce::StringPairArray values;
    values.set ("filterState", state.toBase64Encoding());
    values.set ("shouldMuteInput", "1");
    auto* window = startWith (settingsText (values));
    ASSERT_NE (window, nullptr);

    ASSERT_NE (window->pluginHolder->settings.get(), nullptr);
    EXPECT_EQ (window->pluginHolder->settings->getValue ("marker"), "kept");
    auto* processor = dynamic_cast<KelvarisLumAudioProcessor*> (window->getAudioProcessor());
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (EffectStateSnapshot::of (*processor) == EffectStateSnapshot::of (source));
}

std::string blockOf (const std::string& text)
{
    return KelvarisLumTesting::stateBlockOfBytes (text).toBase64Encoding().toStdString();
}

INSTANTIATE_TEST_SUITE_P (
    Files, StandaloneDamagedSettings,
    ::testing::Values (
        // The framework's base64 reader took -1 for a size and threw std::bad_alloc at every start.
        SettingsFileCase { "FilterStateOfNegativeSize", [] { return settingsText ("filterState", "-1.A"); } },
        SettingsFileCase { "FilterStateBeyondTheLargestBlock", [] { return settingsText ("filterState", "16777217.A"); } },
        // The settings reader uses the framework's XML parser, which never returned on this.
        SettingsFileCase { "ProcessingInstructionInTheFile",
                           [] { return settingsText ({}).insert (settingsText ({}).find ("</PROPERTIES>"), "<?" "?>"); } },
        SettingsFileCase { "ThirtyThousandLevelsInTheFile",
                           [] { return settingsText ({}).insert (settingsText ({}).find ("</PROPERTIES>"),
                                                               KelvarisLumTesting::repeatedText ("<a>", 30000)
                                                                   + KelvarisLumTesting::repeatedText ("</a>", 30000)); } },
        SettingsFileCase { "FileCutShort", [] { return settingsText ({}).substr (0, 80); } },
        // The framework's settings reader crashed on this: it writes the value's element again on
        // one line, which fails where text and elements mix.
        SettingsFileCase { "TextBesideElementsInAValue",
                           [] { return settingsText ({}).insert (settingsText ({}).find ("</PROPERTIES>"),
                                                               "<VALUE name=\"x\"><a>text<b><c/></b></a></VALUE>"); } },
        SettingsFileCase { "NoXmlAtAll", [] { return std::string ("PORP\x03\0\0\0garbage", 15); } },
        // The device setup is parsed as XML by the framework's holder.
        SettingsFileCase { "DeviceSetupHoldingAProcessingInstruction",
                           [] { return settingsText ("audioSetup", "&lt;DEVICESETUP&gt;&lt;?" "?&gt;&lt;/DEVICESETUP&gt;"); } },
        // A state the processor refuses: the quit would have saved a new effect over it.
        SettingsFileCase { "FilterStateTheProcessorRefuses", [] { return settingsText ("filterState", blockOf (KelvarisLumTesting::nestedStateText (17))); } },
        // The framework's settings writer parses every value as XML: the quit never ended on
        // this one, overflowed the stack on the next and read past the end of the third ...
        SettingsFileCase { "ValueHoldingAProcessingInstruction",
                           [] { return settingsText ("lastStateFile", "&lt;a&gt;&lt;?" "?&gt;H&lt;/a&gt;"); } },
        SettingsFileCase { "ValueOfFortyThousandLevels",
                           [] { return settingsText ("x", KelvarisLumTesting::repeatedText ("&lt;a&gt;", 40000)
                                                             + KelvarisLumTesting::repeatedText ("&lt;/a&gt;", 40000)); } },
        SettingsFileCase { "ValueEndingInACutReference", [] { return settingsText ("x", "&lt;a&gt;&amp;#x"); } },
        // ... and wrote these in a form the next start set aside.
        SettingsFileCase { "ValueOfTextBesideAnElement", [] { return settingsText ("x", "&lt;a&gt;t&lt;b/&gt;&lt;/a&gt;"); } },
        SettingsFileCase { "ValueOfAnElementWithoutName", [] { return settingsText ("x", "&lt;0"); } }),
    KelvarisLumTesting::NamedCase());

// A filterState holding one of the damaged blocks is refused by the processor: the program
// starts with a new effect (and the file is set aside, as StartsFromDefaults shows).
TEST_F (StandaloneSettingsFile, AFilterStateHoldingAProcessingInstructionStartsANewEffect)
{
    auto* window = startWith (settingsText ("filterState", blockOf ("<PARAMETERS><?" "?>H</PARAMETERS>")));
    ASSERT_NE (window, nullptr);
    auto* processor = dynamic_cast<KelvarisLumAudioProcessor*> (window->getAudioProcessor());
    ASSERT_NE (processor, nullptr);
    expectANewProcessorsState (*processor);
}

// What the program saves at the quit, the next start takes as it is: nothing is set aside, and the
// state, a later version's value and a path of other scripts are kept.
TEST_F (StandaloneSettingsFile, TheNextStartTakesWhatTheProgramSaved)
{
    juce::StringPairArray values;
    values.set ("later", "&lt;a b=&quot;1&quot;&gt;&lt;c/&gt;&lt;/a&gt;");
    values.set ("lastStateFile", "/home/someone/&#233;t&#233;.state");
    auto* window = startWith (settingsText (values));
    ASSERT_NE (window, nullptr);

    auto& processor = dynamic_cast<KelvarisLumAudioProcessor&> (*window->getAudioProcessor());
    giveDistinctState (processor);
    const auto expected = EffectStateSnapshot::of (processor);
    app->systemRequestedQuit();
    restart();

    window = start();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (KelvarisLum::setAsideFileFor (standaloneSettingsFile()).exists());
    EXPECT_TRUE (EffectStateSnapshot::of (dynamic_cast<KelvarisLumAudioProcessor&> (*window->getAudioProcessor())) == expected);

    auto* settings = window->pluginHolder->settings.get();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getValue ("marker"), "kept");
    EXPECT_EQ (settings->getValue ("later"), "<a b=\"1\"><c/></a>");
    EXPECT_EQ (settings->getValue ("lastStateFile"), juce::String::fromUTF8 ("/home/someone/\xc3\xa9t\xc3\xa9.state"));
}

// A damaged file that cannot be set aside (a folder is in the way): the program says so, once on
// standard error and in a notice, runs on defaults without settings, and leaves the file as it was.
TEST_F (StandaloneSettingsFile, ADamagedFileThatCannotBeSetAsideIsLeftAsItWas)
{
    const auto file = standaloneSettingsFile();
    ASSERT_TRUE (KelvarisLum::setAsideFileFor (file).getChildFile ("in the way").createDirectory().wasOk());
    const auto bytes = settingsText ("x", "&lt;0");

    CapturedStandardError errors;
    auto* window = startWith (bytes);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->pluginHolder->settings.get(), nullptr);
    expectANewProcessorsState (dynamic_cast<KelvarisLumAudioProcessor&> (*window->getAudioProcessor()));
    EXPECT_NE (shownNotice(), nullptr);

    app->shutdown();
    app.reset();

    EXPECT_EQ (file.loadFileAsString().toStdString(), bytes);
    const auto lines = errors.lines();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("Kelvaris-LUM: the settings file " + file.getFullPathName() + " ")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("cannot be set aside (a folder is in the way at " + KelvarisLum::setAsideFileFor (file).getFullPathName() + ")"))
        << lines[0];
}

namespace
{
struct StoredPositionCase
{
    std::string name;
    juce::String x, y;
};

void PrintTo (const StoredPositionCase& row, std::ostream* os)
{
    *os << row.name;
}

class StandaloneStoredPosition : public StandaloneSettingsFile, public ::testing::WithParamInterface<StoredPositionCase> {};
} // namespace

// A stored window position at the int limits: the window opens on a display, and what is
// stored is limited before the framework's window or the placement reads it.
TEST_P (StandaloneStoredPosition, OpensTheWindowOnADisplay)
{
    juce::StringPairArray values;
    values.set ("windowX", GetParam().x);
    values.set ("windowY", GetParam().y);
    auto* window = startWith (settingsText (values));
    ASSERT_NE (window, nullptr);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    EXPECT_TRUE (display->totalArea.contains (window->getBounds().getTopLeft())) << window->getBounds().toString();

    auto* settings = window->pluginHolder->settings.get();
    ASSERT_NE (settings, nullptr);
    EXPECT_LE (std::abs (settings->getIntValue ("windowX")), KelvarisLum::windowCoordinateLimit);
    EXPECT_LE (std::abs (settings->getIntValue ("windowY")), KelvarisLum::windowCoordinateLimit);
}

INSTANTIATE_TEST_SUITE_P (Positions, StandaloneStoredPosition,
                          ::testing::Values (StoredPositionCase { "NearTheIntLimit", "2147483000", "2147483000" },
                                             StoredPositionCase { "AtTheLargestInt", "2147483647", "2147483647" },
                                             StoredPositionCase { "AtTheSmallestInt", "-2147483648", "-2147483648" },
                                             StoredPositionCase { "BeyondTheIntRange", "99999999999", "-99999999999" }),
                          KelvarisLumTesting::NamedCase());
