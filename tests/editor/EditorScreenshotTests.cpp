#include "EditorTestFixture.h"

namespace
{
/** Whether two colours differ by at most the tolerance in every channel. */
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

int brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    auto brightest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, (int) (image.getPixelAt (x, y).getBrightness() * 255.0f));

    return brightest;
}
} // namespace

TEST_F (EditorWindowTest, RendersTheDesignSizeWithTheDescriptionsColours)
{
    // Two nodes and a tone, so that the picture shows the view in use.
    processor->addNode (220.0f, 6.0f);
    processor->addNode (880.0f, -6.0f);
    feedSine (440.0f, 0.3f, 1.0);
    settleLayout();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 1180);
    ASSERT_EQ (image.getHeight(), 740);

    // Kept for a look by eye next to the test binary.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-design-size.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

    const juce::Colour background (0xff13141b), border (0xff1f2637);

    const struct
    {
        const char* name;
        juce::Point<int> point;
        juce::Colour colour;
    } pixels[] = {
        { "window padding, top left", { 2, 2 }, background },
        { "gap between the spectrum and the right panel", { 922, 400 }, background },
        { "gap below the top bar", { 300, 57 }, background },
        { "top panel outline", { 300, 6 }, border },
        { "right panel outline", { 926, 400 }, border },
        { "status panel outline", { 300, 686 }, border },
    };

    for (const auto& p : pixels)
    {
        SCOPED_TRACE (p.name);
        const auto actual = image.getPixelAt (p.point.x, p.point.y);
        EXPECT_TRUE (isNear (actual, p.colour)) << actual.toDisplayString (false);
    }

    // The right panel's title "Global Controls" is drawn in the stroke colour.
    EXPECT_GT (brightestIn (image, { 939, 13, 120, 18 }), 200);
    // The spectrum view paints its own panel over the background.
    EXPECT_FALSE (isNear (image.getPixelAt (8, 400), background, 0));
}

TEST_F (EditorWindowTest, RightPanelHeaderShowsItsHintOnlyUnderATitle)
{
    const struct
    {
        const char* name;
        const char* title;
        const char* hint;
        bool titleDrawn, hintDrawn;
    } cases[] = {
        { "title only", "Global Controls", "", true, false },
        { "title and hint", "Global Controls", "Drag a knob", true, true },
        { "hint without a title", "", "Drag a knob", false, false },
    };

    settleLayout();
    const auto panel = access->rightPanel();
    ASSERT_FALSE (panel.isEmpty());

    // Header padding 14 and 8, a 30-pixel header with an 18-pixel title line.
    const juce::Rectangle<int> titleLine (panel.getX() + 14, panel.getY() + 8, panel.getWidth() - 28, 18);
    const auto hintLine = titleLine.translated (0, 18).withHeight (12);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        access->guiConfig().components["rightPanel"].label = c.title;
        access->guiConfig().components["rightPanelHint"].label = c.hint;

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (brightestIn (image, titleLine) > 120, c.titleDrawn);
        EXPECT_EQ (brightestIn (image, hintLine) > 90, c.hintDrawn);
    }
}
