#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "standalone/SettingsCheck.h"
#include "standalone/SettingsFileText.h"
#include "standalone/SettingsOptions.h"
#include "standalone/SettingsWriter.h"
#include "standalone/WindowPlacement.h"
#include "tests/support/DamagedStateTexts.h"
#include "tests/support/NamedCases.h"
#include "tests/support/StateBlocks.h"

#include <limits>

namespace
{
/** A settings file as the framework writes it, with every key the program keeps. */
juce::MemoryBlock frameworkWrittenSettings()
{
    const auto file = juce::File::createTempFile (".settings");
    auto options = KelvarisLum::makeStandaloneSettingsOptions();
    options.millisecondsBeforeSaving = -1;

    {
        juce::PropertiesFile settings (file, options);
        juce::MemoryBlock state;
        state.setSize (3000);
        settings.setValue ("filterState", state.toBase64Encoding());
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Built-in Audio \"Analog\" <Stereo> & more");
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("identifier", "hw:1,0,0");
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("windowX", 120);
        settings.setValue ("windowY", -40);
        settings.setValue ("shouldMuteInput", true);
        settings.setValue ("lastStateFile", "/home/someone/Saved states/\xc3\xa9t\xc3\xa9.state");
        EXPECT_TRUE (settings.save());
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();
    return bytes;
}

std::string textOf (const juce::MemoryBlock& bytes)
{
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

bool readable (const std::string& text)
{
    return KelvarisLum::isReadableSettingsText (text.data(), text.size());
}
} // namespace

TEST (SettingsCheck, AFileTheFrameworkWritesIsReadable)
{
    const auto text = textOf (frameworkWrittenSettings());
    ASSERT_NE (text.find ("<DEVICESETUP"), std::string::npos) << text;
    EXPECT_TRUE (readable (text)) << text;
}

namespace
{
struct SettingsTextCase
{
    std::string name;
    std::function<std::string (const std::string& written)> damage;
};

void PrintTo (const SettingsTextCase& row, std::ostream* os)
{
    *os << row.name;
}

class SettingsTextRefused : public ::testing::TestWithParam<SettingsTextCase> {};
} // namespace

TEST_P (SettingsTextRefused, IsNotReadable)
{
    const auto written = textOf (frameworkWrittenSettings());
    const auto damaged = GetParam().damage (written);
    ASSERT_NE (damaged, written);
    EXPECT_FALSE (readable (damaged));
}

std::string replaced (std::string text, const std::string& what, const std::string& with)
{
    const auto at = text.find (what);
    return at == std::string::npos ? text : text.replace (at, what.size(), with);
}

INSTANTIATE_TEST_SUITE_P (
    Texts, SettingsTextRefused,
    ::testing::Values (
        SettingsTextCase { "ProcessingInstruction",
                           [] (const std::string& written) { return replaced (written, "</PROPERTIES>", "<?" "?></PROPERTIES>"); } },
        // A CDATA section is text, which no value may hold beside elements.
        SettingsTextCase { "CdataSection",
                           [] (const std::string& written) { return replaced (written, "</PROPERTIES>", "<![CDATA[x]]></PROPERTIES>"); } },
        SettingsTextCase { "CutShort", [] (const std::string& written) { return written.substr (0, written.size() / 2); } },
        // The framework's settings reader writes a value's element again on one line, and
        // crashes where text and elements mix.
        SettingsTextCase { "TextBesideElementsInAValue",
                           [] (const std::string& written)
                           { return replaced (written, "</PROPERTIES>", "<VALUE name=\"x\"><a>text<b><c/></b></a></VALUE></PROPERTIES>"); } },
        SettingsTextCase { "TextInTheRoot", [] (const std::string& written) { return replaced (written, "</PROPERTIES>", "text</PROPERTIES>"); } },
        SettingsTextCase { "OtherRoot",
                           [] (const std::string& written)
                           { return replaced (replaced (written, "<PROPERTIES>", "<SETTINGS>"), "</PROPERTIES>", "</SETTINGS>"); } },
        // The framework's first reading takes the first 8 KiB only: a root's attributes could be cut there.
        SettingsTextCase { "RootWithAnAttribute",
                           [] (const std::string& written) { return replaced (written, "<PROPERTIES>", "<PROPERTIES a=\"1\">"); } },
        // The framework writes nothing but the declaration before the root; the check does not
        // look through anything else there for the root's attributes.
        SettingsTextCase { "CommentBeforeTheRoot",
                           [] (const std::string& written) { return replaced (written, "<PROPERTIES>", "<!-- x --><PROPERTIES>"); } },
        SettingsTextCase { "ProcessingInstructionBeforeTheRoot",
                           [] (const std::string& written) { return replaced (written, "<PROPERTIES>", "<?x y?><PROPERTIES>"); } },
        SettingsTextCase { "CommentHidingTheRootsAttribute",
                           [] (const std::string& written)
                           { return replaced (written, "<PROPERTIES>", "<!--1234567>--><PROPERTIES a=\"1\">"); } },
        // Beyond the first reading the framework finds no root and starts from nothing.
        SettingsTextCase { "RootBeyondTheFirstReading",
                           [] (const std::string& written) { return replaced (written, "<PROPERTIES>", std::string (8192, ' ') + "<PROPERTIES>"); } },
        SettingsTextCase { "ByteOrderMark", [] (const std::string& written) { return "\xEF\xBB\xBF" + written; } },
        SettingsTextCase { "ZeroByte", [] (const std::string& written) { return written + std::string (1, '\0'); } },
        SettingsTextCase { "Empty", [] (const std::string&) { return std::string(); } },
        SettingsTextCase { "BeyondTheLargestFile",
                           [] (const std::string& written)
                           { return written + std::string (KelvarisLum::maxSettingsFileBytes - written.size() + 1, ' '); } }),
    KelvarisLumTesting::NamedCase());

// The framework's reader skips a comment that a person added by hand.
TEST (SettingsCheck, ACommentInsideTheRootIsReadable)
{
    EXPECT_TRUE (readable (replaced (textOf (frameworkWrittenSettings()), "</PROPERTIES>", "<!-- x --></PROPERTIES>")));
}

TEST (SettingsCheck, TheLargestFileIsReadable)
{
    auto text = textOf (frameworkWrittenSettings());
    text.resize (KelvarisLum::maxSettingsFileBytes, ' ');
    EXPECT_TRUE (readable (text));
}

//==============================================================================
namespace
{
struct SettingsValueCase
{
    std::string name;
    const char* key;
    juce::String value;
    bool refused;
};

void PrintTo (const SettingsValueCase& row, std::ostream* os)
{
    *os << row.name;
}

class SettingsValues : public ::testing::TestWithParam<SettingsValueCase>
{
protected:
    TemporaryFolder folder { "kelvaris-settings-values" };
    const juce::File file = folder.folder.getChildFile ("Kelvaris-LUM.settings");
};

/** A settings file holding a marker and the value in an attribute, as a user, another program
    or another version of this one may have left it. */
std::string settingsFileHolding (const char* key, const juce::String& value)
{
    juce::XmlElement document ("PROPERTIES");

    for (const auto& [name, text] : { std::pair<juce::String, juce::String> { "marker", "kept" }, { key, value } })
    {
        auto* element = document.createNewChildElement ("VALUE");
        element->setAttribute ("name", name);
        element->setAttribute ("val", text);
    }

    return document.toString().toStdString();
}

std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return textOf (bytes);
}

/** A state block's base64 text as the framework writes it, with another stated size: the
    framework's reader reserves that size and fills what the characters give. */
juce::String base64WithStatedSize (const juce::MemoryBlock& block, std::size_t statedSize)
{
    return juce::String ((juce::int64) statedSize) + "." + block.toBase64Encoding().fromFirstOccurrenceOf (".", false, false);
}

juce::String base64Of (const std::string& stateText)
{
    return KelvarisLumTesting::stateBlockOfBytes (stateText).toBase64Encoding();
}
} // namespace

TEST_P (SettingsValues, AreTakenOrRefused)
{
    const auto& row = GetParam();
    EXPECT_EQ (KelvarisLum::acceptsSettingsValue (row.key, row.value, effectParameterIds()), ! row.refused);
}

// A file holding a value the program refuses is set aside whole, before the framework reads it
// or anything can overwrite it: its bytes are kept beside the settings the program starts anew.
TEST_P (SettingsValues, AFileHoldingARefusedOneIsSetAsideWhole)
{
    const auto& row = GetParam();
    const auto bytes = settingsFileHolding (row.key, row.value);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    EXPECT_TRUE (KelvarisLum::setAsideRefusedSettingsFile (file, effectParameterIds()).wasOk());

    EXPECT_EQ (file.exists(), ! row.refused);
    EXPECT_EQ (fileBytes (row.refused ? KelvarisLum::setAsideFileFor (file) : file), bytes);
}

/** The value as the framework's reader gives it back from the file its writer made. */
juce::String asReadBack (const juce::String& value)
{
    if (! KelvarisLum::isStoredAsElements (value))
        return value;

    const auto parsed = juce::parseXML (value);
    return parsed != nullptr ? parsed->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : value;
}

// The same value set during a session (a later version's key, a path from the file chooser):
// what the program saves, the next start takes, with every value it kept as it was.
TEST_P (SettingsValues, WhatASessionSavesTheNextStartTakes)
{
    const auto& row = GetParam();

    {
        juce::PropertiesFile settings (file, KelvarisLum::makeProgramSettingsOptions());
        settings.setValue ("marker", "kept");
        settings.setValue (row.key, row.value);
        ASSERT_TRUE (KelvarisLum::saveSettings (settings, effectParameterIds()).wasOk());
    }

    EXPECT_TRUE (KelvarisLum::acceptsSettingsFile (file, effectParameterIds())) << fileBytes (file).substr (0, 2000);

    juce::PropertiesFile readBack (file, KelvarisLum::makeStandaloneSettingsOptions());
    EXPECT_EQ (readBack.getValue ("marker"), "kept");
    ASSERT_EQ (readBack.containsKey (row.key), ! row.refused);

    if (! row.refused)
    {
        EXPECT_TRUE (readBack.getValue (row.key) == asReadBack (row.value));
    }
}

std::vector<SettingsValueCase> settingsValueCases()
{
    using KelvarisLumTesting::repeatedText;
    const auto emptyState = KelvarisLumTesting::stateBlock ("<PARAMETERS/>");

    std::vector<SettingsValueCase> cases {
        // The framework's base64 reader asks for the size before the point: -1 is 2^64 - 1 bytes.
        { "FilterStateOfNegativeSize", "filterState", "-1.A", true },
        { "FilterStateOfAHugeSize", "filterState", "99999999999.A", true },
        { "FilterStateBeyondTheLargestBlock", "filterState", base64WithStatedSize (emptyState, 16 * 1024 * 1024 + 1), true },
        { "FilterStateSizeWithBlanks", "filterState", " 12.A", true },
        { "FilterStateOfTheLargestBlock", "filterState", base64WithStatedSize (emptyState, 16 * 1024 * 1024), false },
        // Neither restores anything, so the state would be lost at the quit.
        { "FilterStateWithoutPoint", "filterState", "garbage", true },
        { "FilterStateOfNoState", "filterState", juce::String (16 * 1024 * 1024) + ".A", true },
        { "FilterStateAsWritten", "filterState", emptyState.toBase64Encoding(), false },
        { "FilterStateEmpty", "filterState", "", false },
        // The framework parses the device setup as XML.
        { "DeviceSetupHoldingAProcessingInstruction", "audioSetup", "<DEVICESETUP><?" "?></DEVICESETUP>", true },
        { "DeviceSetupCutShort", "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"", true },
        { "DeviceSetupOfOtherRoot", "audioSetup", "<OTHER/>", true },
        { "DeviceSetupWithText", "audioSetup", "<DEVICESETUP>text<a><b/></a></DEVICESETUP>", true },
        { "DeviceSetupAsWritten", "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT identifier=\"a\"/></DEVICESETUP>", false },
        // The framework's writer parses every value as XML: it never returned on this one ...
        { "ProcessingInstructionInAValue", "lastStateFile", "<a><?" "?>H</a>", true },
        // ... overflowed the stack on this one ...
        { "FortyThousandLevelsInAValue", "x", repeatedText ("<a>", 40000) + repeatedText ("</a>", 40000), true },
        // ... and read past the end of this one.
        { "ReferenceCutAtTheEndOfAValue", "x", "<a>&#x", true },
        // It writes these as elements with text, or with a name that is none, which the next
        // start set aside, resetting every setting.
        { "TextBesideAnElementInAValue", "x", "<a>t<b/></a>", true },
        { "TextInAnElementInAValue", "x", "<a>t</a>", true },
        { "NoElementNameInAValue", "x", "<0", true },
        // Elements in a value sit two levels down in the file.
        { "FifteenLevelsInAValue", "x", repeatedText ("<a>", 15) + repeatedText ("</a>", 15), true },
        { "FourteenLevelsInAValue", "x", repeatedText ("<a>", 14) + repeatedText ("</a>", 14), false },
        { "ElementsInAValue", "x", "<a b=\"1 &amp; 2\"><c/></a>", false },
        { "ElementsAfterWhiteSpaceAndADeclaration", "x", " <?xml version=\"1.0\"?> <a/>", false },
        // The framework's parser skips a vertical tab, the shape check does not.
        { "ElementsAfterAVerticalTab", "x", "\v<a/>", true },
        // Written as a reference to a character XML does not allow.
        { "ControlCharacterInAValue", "lastStateFile", "/home/someone/a\x01.state", true },
        { "ControlCharacterInAKey", "a\x02", "1", true },
        { "PathHoldingAnAngleBracket", "lastStateFile", "/home/someone/a<b>.state", false },
        { "PathOfOtherScripts", "lastStateFile", juce::String::fromUTF8 ("/home/someone/\xc3\xa9t\xc3\xa9 \xe9\x9f\xb3.state"), false },
    };

    // The blocks that crashed, froze or emptied the effect, or lie beyond the state reader's
    // limits (seventeen levels, 65 attributes) as a later version might write them, held in the
    // settings as the framework keeps a state.
    for (const auto& row : KelvarisLumTesting::damagedStateTexts())
        cases.push_back ({ std::string ("FilterStateOf") + row.name, "filterState", base64Of (row.text), true });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (Values, SettingsValues, ::testing::ValuesIn (settingsValueCases()), KelvarisLumTesting::NamedCase());

namespace
{
struct StoredIntegerCase
{
    std::string name;
    const char* key;
    juce::String stored;
    juce::String expected;
};

void PrintTo (const StoredIntegerCase& row, std::ostream* os)
{
    *os << row.name;
}

class StoredIntegers : public ::testing::TestWithParam<StoredIntegerCase> {};

const auto limit = juce::String (KelvarisLum::windowCoordinateLimit);
const auto minusLimit = juce::String (-KelvarisLum::windowCoordinateLimit);
} // namespace

TEST_P (StoredIntegers, AreWrittenPlainAndLimitedToWhatTheyCanMean)
{
    const auto& row = GetParam();
    juce::PropertySet settings;
    settings.setValue (row.key, row.stored);
    KelvarisLum::limitStoredNumbers (settings);
    EXPECT_EQ (settings.getValue (row.key), row.expected);
}

INSTANTIATE_TEST_SUITE_P (
    Values, StoredIntegers,
    ::testing::Values (StoredIntegerCase { "WindowXNearTheIntLimit", "windowX", "2147483000", limit },
                       StoredIntegerCase { "WindowXAtTheIntLimit", "windowX", "2147483647", limit },
                       StoredIntegerCase { "WindowYAtTheLowestInt", "windowY", "-2147483648", minusLimit },
                       StoredIntegerCase { "WindowXBeyondTheIntRange", "windowX", "99999999999", limit },
                       StoredIntegerCase { "WindowYBeyondTheIntRangeBelow", "windowY", "-99999999999", minusLimit },
                       StoredIntegerCase { "WindowXOnADisplay", "windowX", "1920", "1920" },
                       StoredIntegerCase { "WindowYNotStored", "windowY", "-100", "-100" },
                       StoredIntegerCase { "WindowXNoNumber", "windowX", "left", "0" },
                       StoredIntegerCase { "WindowXWithBlanksAndSign", "windowX", " +12", "12" },
                       StoredIntegerCase { "MuteSwitchOn", "shouldMuteInput", "1", "1" },
                       StoredIntegerCase { "MuteSwitchNegative", "shouldMuteInput", "-2147483648", "1" },
                       StoredIntegerCase { "MuteSwitchBeyondTheIntRange", "shouldMuteInput", "4294967296", "1" },
                       StoredIntegerCase { "MuteSwitchOff", "shouldMuteInput", "0", "0" },
                       StoredIntegerCase { "MuteSwitchNoNumber", "shouldMuteInput", "yes", "0" }),
    KelvarisLumTesting::NamedCase());
