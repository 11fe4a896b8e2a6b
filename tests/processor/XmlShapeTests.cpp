// The shape check as the standalone program's settings file meets it (root "PROPERTIES", no
// text between the elements); the state blocks' own rows are in the saved-state tables.

#include <gtest/gtest.h>

#include "processor/XmlShape.h"
#include "support/NamedCases.h"

#include <string>

namespace
{
using KelvarisLum::XmlText;

std::string repeated (const std::string& piece, std::size_t count)
{
    std::string text;
    text.reserve (piece.size() * count);

    for (std::size_t i = 0; i < count; ++i)
        text += piece;

    return text;
}

// A settings file as the framework writes it, with these values.
std::string settingsFile (const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

std::string value (const std::string& name, const std::string& text)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + text + "\"/>\n";
}

const std::string kDeviceSetup = "  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\" "
                                 "audioOutputDeviceName=\"Built-in Audio &quot;Analog&quot; &lt;Stereo&gt; &amp; more\"/>\n"
                                 "  </VALUE>\n";

struct SettingsShapeCase
{
    std::string name;
    std::string text;
    bool accepted;
};

void PrintTo (const SettingsShapeCase& row, std::ostream* os)
{
    *os << row.name;
}

class SettingsShape : public ::testing::TestWithParam<SettingsShapeCase> {};
} // namespace

TEST_P (SettingsShape, IsCheckedAsTheFrameworkReadsIt)
{
    const auto& row = GetParam();
    EXPECT_EQ (KelvarisLum::hasSavedXmlShape (row.text.data(), row.text.size(), "PROPERTIES", XmlText::whiteSpaceOnly), row.accepted);
}

INSTANTIATE_TEST_SUITE_P (
    Texts, SettingsShape,
    ::testing::Values (
        // The state of the largest block as base64 (22 MB): one value without references costs
        // the parser a single append however long it is.
        SettingsShapeCase { "StateOfTheLargestBlock",
                            settingsFile (value ("filterState", "16777216." + repeated ("AbCd", 5600000)) + kDeviceSetup), true },
        SettingsShapeCase { "PathsAndDeviceNamesWithReferences",
                            settingsFile (value ("lastStateFile", "/home/me/Bass &amp; Drums/&quot;Live&quot; &amp; more.state")
                                          + kDeviceSetup),
                            true },
        // The framework's setup text is escaped whole where it cannot be read as XML: a few
        // hundred references in a value.
        SettingsShapeCase { "ValueOfHundredsOfReferences",
                            settingsFile (value ("audioSetup", repeated ("&lt;DEVICESETUP a=&quot;1&quot;/&gt;", 40))), true },
        SettingsShapeCase { "ValueOfTwoHundredThousandReferences", settingsFile (value ("x", repeated ("&amp;", 200000))), false },
        // Each value is cheap, all of them together are not.
        SettingsShapeCase { "ThousandValuesOfThreeHundredReferences",
                            settingsFile (repeated (value ("x", repeated ("&amp;", 300)), 1000)), false },
        SettingsShapeCase { "CommentsWhereverWhiteSpaceMayBe",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- my settings -->\n<PROPERTIES>\n  <!-- audio -->\n"
                                + kDeviceSetup + "  <VALUE name=\"a\" val=\"1\"><!-- one --></VALUE>\n</PROPERTIES>\n<!-- end -->\n",
                            true },
        // A CDATA section is text, which the framework's settings reader writes wrongly beside
        // elements; even an empty one is a text node.
        SettingsShapeCase { "CdataSection", settingsFile ("  <![CDATA[x]]>\n" + kDeviceSetup), false },
        SettingsShapeCase { "EmptyCdataSection", settingsFile ("  <VALUE name=\"a\"><![CDATA[]]><DEVICESETUP/></VALUE>\n"), false },
        SettingsShapeCase { "TextInAValue", settingsFile ("  <VALUE name=\"a\">text<DEVICESETUP/></VALUE>\n"), false },
        SettingsShapeCase { "ProcessingInstructionBeforeTheRoot",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?editor?>\n<PROPERTIES>\n" + kDeviceSetup + "</PROPERTIES>\n",
                            true },
        SettingsShapeCase { "ProcessingInstructionInTheRoot", settingsFile ("  <?editor?>\n" + kDeviceSetup), false }),
    KelvarisLumTesting::NamedCase());
