#include <gtest/gtest.h>

#include "standalone/SettingsCheck.h"
#include "standalone/SettingsOptions.h"
#include "standalone/WindowPlacement.h"
#include "tests/support/NamedCases.h"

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
    bool damaged;
};

void PrintTo (const SettingsValueCase& row, std::ostream* os)
{
    *os << row.name;
}

class SettingsValues : public ::testing::TestWithParam<SettingsValueCase> {};
} // namespace

// A value the framework would misread means starting from defaults: every setting goes.
TEST_P (SettingsValues, DamagedOnesClearEverySetting)
{
    const auto& row = GetParam();
    juce::PropertySet settings;
    settings.setValue ("marker", "kept");
    settings.setValue (row.key, row.value);

    KelvarisLum::makeSettingsSafe (settings);

    EXPECT_EQ (settings.containsKey ("marker"), ! row.damaged);
    EXPECT_EQ (settings.containsKey (row.key), ! row.damaged);
}

INSTANTIATE_TEST_SUITE_P (
    Values, SettingsValues,
    ::testing::Values (
        // The framework's base64 reader asks for the size before the point: -1 is 2^64 - 1 bytes.
        SettingsValueCase { "FilterStateOfNegativeSize", "filterState", "-1.A", true },
        SettingsValueCase { "FilterStateOfAHugeSize", "filterState", "99999999999.A", true },
        SettingsValueCase { "FilterStateBeyondTheLargestBlock", "filterState", juce::String (16 * 1024 * 1024 + 1) + ".A", true },
        SettingsValueCase { "FilterStateSizeWithBlanks", "filterState", " 12.A", true },
        SettingsValueCase { "FilterStateOfTheLargestBlock", "filterState", juce::String (16 * 1024 * 1024) + ".A", false },
        SettingsValueCase { "FilterStateWithoutPoint", "filterState", "garbage", false },
        // The framework parses the device setup as XML.
        SettingsValueCase { "DeviceSetupHoldingAProcessingInstruction", "audioSetup", "<DEVICESETUP><?" "?></DEVICESETUP>", true },
        SettingsValueCase { "DeviceSetupCutShort", "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"", true },
        SettingsValueCase { "DeviceSetupOfOtherRoot", "audioSetup", "<OTHER/>", true },
        SettingsValueCase { "DeviceSetupWithText", "audioSetup", "<DEVICESETUP>text<a><b/></a></DEVICESETUP>", true },
        SettingsValueCase { "DeviceSetupAsWritten", "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT identifier=\"a\"/></DEVICESETUP>",
                            false }),
    KelvarisLumTesting::NamedCase());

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
    KelvarisLum::makeSettingsSafe (settings);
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
