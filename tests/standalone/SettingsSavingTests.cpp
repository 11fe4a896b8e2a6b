// Writing the standalone program's settings: in the framework's form, only what the next start
// takes, and with the reason when the file cannot be written.

#include <gtest/gtest.h>

#include "StandaloneTestSupport.h"
#include "standalone/SettingsCheck.h"
#include "standalone/SettingsOptions.h"
#include "standalone/SettingsWriter.h"
#include "tests/support/NamedCases.h"
#include "tests/support/StateBlocks.h"

namespace
{
class SettingsSaving : public ::testing::Test
{
protected:
    juce::MemoryBlock bytesOf (const juce::File& written) const
    {
        juce::MemoryBlock bytes;
        written.loadFileAsData (bytes);
        return bytes;
    }

    juce::String effectState() const { return KelvarisLumTesting::stateBlock ("<PARAMETERS/>").toBase64Encoding(); }

    TemporaryFolder folder { "kelvaris-settings-saving" };
    const juce::File file = folder.folder.getChildFile ("Kelvaris-LUM.settings");
};

void setEveryProgramKey (juce::PropertySet& settings, const juce::String& state)
{
    settings.setValue ("filterState", state);
    settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT identifier=\"hw:1,0,0\"/></DEVICESETUP>");
    settings.setValue ("shouldMuteInput", 1);
    settings.setValue ("windowX", 120);
    settings.setValue ("windowY", 40);
    settings.setValue ("lastStateFile", juce::String::fromUTF8 ("/home/someone/\xc3\xa9t\xc3\xa9.state"));
}
} // namespace

// The keeper writes in place of the framework: the bytes are the framework's own.
TEST_F (SettingsSaving, WritesWhatTheFrameworkWrites)
{
    const auto frameworkFile = folder.folder.getChildFile ("framework.settings");

    {
        juce::PropertiesFile framework (frameworkFile, KelvarisLum::makeStandaloneSettingsOptions());
        juce::PropertiesFile program (file, KelvarisLum::makeProgramSettingsOptions());
        setEveryProgramKey (framework, effectState());
        setEveryProgramKey (program, effectState());

        ASSERT_TRUE (framework.save());
        ASSERT_TRUE (KelvarisLum::saveSettings (program, effectParameterIds()).wasOk());
        EXPECT_FALSE (program.needsToBeSaved());
    }

    EXPECT_EQ (bytesOf (file), bytesOf (frameworkFile));
    EXPECT_TRUE (KelvarisLum::acceptsSettingsFile (file, effectParameterIds()));
}

// The framework's own save writes a value of text beside an element in a form its reader
// mangles, so the next start must set the file aside; the program's save leaves the value out.
TEST_F (SettingsSaving, AValueTheFrameworkWritesWronglyIsLeftOut)
{
    const auto frameworkFile = folder.folder.getChildFile ("framework.settings");

    {
        juce::PropertiesFile framework (frameworkFile, KelvarisLum::makeStandaloneSettingsOptions());
        juce::PropertiesFile program (file, KelvarisLum::makeProgramSettingsOptions());

        for (auto* settings : { &framework, &program })
        {
            settings->setValue ("filterState", effectState());
            settings->setValue ("x", "<a>t<b/></a>");
        }

        ASSERT_TRUE (framework.save());
        ASSERT_TRUE (KelvarisLum::saveSettings (program, effectParameterIds()).wasOk());
    }

    EXPECT_FALSE (KelvarisLum::acceptsSettingsFile (frameworkFile, effectParameterIds()));

    EXPECT_TRUE (KelvarisLum::acceptsSettingsFile (file, effectParameterIds()));
    juce::PropertiesFile readBack (file, KelvarisLum::makeProgramSettingsOptions());
    EXPECT_FALSE (readBack.containsKey ("x"));
    EXPECT_EQ (readBack.getValue ("filterState"), effectState());
}

// Values each within the file's limits, together beyond them (a later version's keys, many MIDI
// inputs): the values the program does not use go first, then all but the effect's state.
TEST_F (SettingsSaving, ValuesBeyondTheFileTogetherGoUnusedOnesFirst)
{
    {
        juce::PropertiesFile settings (file, KelvarisLum::makeProgramSettingsOptions());
        setEveryProgramKey (settings, effectState());

        for (int i = 0; i < 400; ++i)
            settings.setValue ("later" + juce::String (i), "<a><b/></a>");

        ASSERT_TRUE (KelvarisLum::saveSettings (settings, effectParameterIds()).wasOk());
    }

    ASSERT_TRUE (KelvarisLum::acceptsSettingsFile (file, effectParameterIds()));
    juce::PropertiesFile readBack (file, KelvarisLum::makeProgramSettingsOptions());
    EXPECT_EQ (readBack.getAllProperties().size(), 6);
    EXPECT_EQ (readBack.getValue ("filterState"), effectState());
    EXPECT_EQ (readBack.getIntValue ("windowX"), 120);
}

TEST_F (SettingsSaving, WhenTheProgramsOwnValuesAreBeyondTheFileTheStateStays)
{
    juce::String setup ("<DEVICESETUP>");

    for (int i = 0; i < 1020; ++i)
        setup << "<MIDIINPUT identifier=\"hw:" << i << "\"/>";

    {
        juce::PropertiesFile settings (file, KelvarisLum::makeProgramSettingsOptions());
        setEveryProgramKey (settings, effectState());
        settings.setValue ("audioSetup", setup + "</DEVICESETUP>");
        ASSERT_TRUE (KelvarisLum::acceptsSettingsValue ("audioSetup", settings.getValue ("audioSetup"), effectParameterIds()));

        ASSERT_TRUE (KelvarisLum::saveSettings (settings, effectParameterIds()).wasOk());
    }

    ASSERT_TRUE (KelvarisLum::acceptsSettingsFile (file, effectParameterIds()));
    juce::PropertiesFile readBack (file, KelvarisLum::makeProgramSettingsOptions());
    EXPECT_EQ (readBack.getAllProperties().getAllKeys(), juce::StringArray ("filterState"));
}

// Checking whether the settings could be written leaves nothing behind and the file as it was.
TEST_F (SettingsSaving, TheWritabilityCheckLeavesTheFolderAsItWas)
{
    const std::string before ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>\n");
    ASSERT_TRUE (file.replaceWithData (before.data(), before.size()));

    juce::PropertiesFile settings (file, KelvarisLum::makeProgramSettingsOptions());
    settings.setValue ("b", "2");
    EXPECT_TRUE (KelvarisLum::checkSettingsCanBeWritten (settings, effectParameterIds()).wasOk());

    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (bytesOf (file), juce::MemoryBlock (before.data(), before.size()));
    EXPECT_TRUE (settings.needsToBeSaved());
}

namespace
{
struct WriteFailureCase
{
    std::string name;
    std::function<bool (const juce::File& settingsFile)> block;
    juce::String reason;
};

void PrintTo (const WriteFailureCase& row, std::ostream* os)
{
    *os << row.name;
}

class SettingsWriteFailure : public ::testing::TestWithParam<WriteFailureCase>
{
protected:
    TemporaryFolder folder { "kelvaris-settings-unwritable" };
};
} // namespace

// The framework's save says only that it did not write: the program names the reason, and the
// settings stay marked unsaved, so that the next save tries again.
TEST_P (SettingsWriteFailure, SaysWhyAndKeepsTheSettingsUnsaved)
{
    const auto& row = GetParam();
    const auto file = folder.folder.getChildFile (".Kelvaris-LUM").getChildFile ("Kelvaris-LUM.settings");
    ASSERT_TRUE (row.block (file));

    juce::PropertiesFile settings (file, KelvarisLum::makeProgramSettingsOptions());
    settings.setValue ("windowX", 120);

    const auto checked = KelvarisLum::checkSettingsCanBeWritten (settings, effectParameterIds());
    EXPECT_EQ (checked.getErrorMessage(), row.reason);

    const auto saved = KelvarisLum::saveSettings (settings, effectParameterIds());
    EXPECT_EQ (saved.getErrorMessage(), row.reason);
    EXPECT_TRUE (settings.needsToBeSaved());
}

INSTANTIATE_TEST_SUITE_P (
    Blocks, SettingsWriteFailure,
    ::testing::Values (
        WriteFailureCase { "FolderInItsPlace", [] (const juce::File& f) { return f.getChildFile ("x").createDirectory().wasOk(); },
                           "a folder is in its place" },
        // An empty folder too: the framework's file replacement would remove it.
        WriteFailureCase { "EmptyFolderInItsPlace", [] (const juce::File& f) { return f.createDirectory().wasOk(); },
                           "a folder is in its place" },
        WriteFailureCase { "FileInThePlaceOfItsFolder", [] (const juce::File& f) { return f.getParentDirectory().create().wasOk(); },
                           "a file is in the place of its folder" }),
    KelvarisLumTesting::NamedCase());
