/*
 * Checks the embedded GUI description byte by byte for CR LF line ends, compares it with the
 * repository file, loads it through GuiConfig and reads it back through the named-resource
 * accessor.
 */
#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"

#include <gtest/gtest.h>

#include <cstring>

// The standalone program's variant of the embedded description: CR LF line ends.
namespace
{
TEST (CrlfDescription, HasACarriageReturnBeforeEachLineFeed)
{
    const auto* text = KelvarisLumGuiData::kelvarislum_gui_json;
    const auto size = KelvarisLumGuiData::kelvarislum_gui_jsonSize;

    // ASSERT stops the test on a wrong size, so the loop and the read of text[size], the
    // terminator just past the counted bytes, stay inside the data.
    ASSERT_EQ (size, 9719);
    EXPECT_EQ (std::strlen (text), 9719u);
    EXPECT_EQ (text[size], '\0');

    auto lineFeeds = 0;
    auto carriageReturns = 0;

    for (int i = 0; i < size; ++i)
    {
        if (text[i] == '\n')
        {
            ++lineFeeds;
            // With the check on each carriage return and the equal counts below, only CR LF pairs
            // pass: 9719 bytes less 406 carriage returns gives 9313, the file length the next test
            // asserts.
            EXPECT_TRUE (i > 0 && text[i - 1] == '\r') << "line feed at " << i;
        }
        else if (text[i] == '\r')
        {
            ++carriageReturns;
            EXPECT_TRUE (i + 1 < size && text[i + 1] == '\n') << "carriage return at " << i;
        }
    }

    EXPECT_EQ (lineFeeds, 406);
    EXPECT_EQ (carriageReturns, 406);
    EXPECT_EQ (size - carriageReturns, 9313) << "the same text as the LF variant";
}

TEST (CrlfDescription, IsTheRepositoryFileWithCrlfLineEnds)
{
    const auto file = juce::File (KELVARIS_GUI_DESCRIPTION_FILE).loadFileAsString();
    const auto embedded = juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json,
                                                  KelvarisLumGuiData::kelvarislum_gui_jsonSize);

    ASSERT_EQ (file.length(), 9313);
    // Turning every LF of the file into CR LF must give the embedded text exactly.
    EXPECT_EQ (embedded, file.replace ("\n", "\r\n"));
}

TEST (CrlfDescription, LoadsLikeTheLfVariant)
{
    // The CR LF text must load with no error and no warning, and yield the expected background
    // colour and four root children.
    const auto result = KelvarisLum::GuiConfig::loadFromJson (
        juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json, KelvarisLumGuiData::kelvarislum_gui_jsonSize));

    EXPECT_TRUE (result.ok) << result.error;
    EXPECT_TRUE (result.warnings.isEmpty());
    EXPECT_EQ (result.config.colour ("background"), juce::Colour (19, 20, 27));
    EXPECT_EQ (result.config.root.children.size(), 4u);
}

TEST (CrlfDescription, AccessorGivesTheCrlfSize)
{
    auto size = 0;

    EXPECT_EQ (KelvarisLumGuiData::getNamedResource ("kelvarislum_gui_json", size), KelvarisLumGuiData::kelvarislum_gui_json);
    EXPECT_EQ (size, 9719);
    // A null name gives a null pointer and resets size to 0.
    EXPECT_EQ (KelvarisLumGuiData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
} // namespace
