#include "EditorTestFixture.h"

#include <functional>
#include <vector>

namespace
{
struct BoundsCase
{
    const char* id;
    juce::Rectangle<int> bounds;
};

// The embedded description at 1180 x 740: a 250-pixel right panel beside a 50-pixel top bar,
// the spectrum view and a 50-pixel status bar; the right panel's column shrinks to fit.
const std::vector<BoundsCase> designSizeBounds {
    { "title", { 10, 10, 589, 40 } },
    { "bypass", { 604, 10, 74, 40 } },
    { "hold", { 683, 10, 74, 40 } },
    { "learn", { 762, 10, 74, 40 } },
    { "clear", { 841, 10, 74, 40 } },
    { "spectrum", { 5, 60, 915, 620 } },
    { "root", { 930, 55, 58, 12 } },
    { "mode", { 988, 55, 112, 12 } },
    { "centerTarget", { 1100, 55, 56, 12 } },
    { "rootCombo", { 930, 69, 67, 37 } },
    { "modeCombo", { 1002, 69, 97, 37 } },
    { "centerTargetCombo", { 1103, 69, 67, 37 } },
    { "center", { 930, 108, 240, 37 } },
    { "midi", { 930, 147, 240, 37 } },
    { "freqOffset", { 930, 186, 240, 61 } },
    { "freqSpread", { 930, 249, 240, 61 } },
    { "stereoSpread", { 930, 312, 240, 61 } },
    { "steepness", { 930, 375, 240, 61 } },
    { "resonance", { 930, 438, 240, 61 } },
    { "noise", { 930, 501, 240, 61 } },
    { "mix", { 930, 564, 240, 61 } },
    { "gain", { 930, 627, 240, 61 } },
    { "match", { 930, 690, 240, 40 } },
    { "status", { 7, 690, 611, 40 } },
    { "notes", { 622, 690, 78, 40 } },
    { "noteGridFilterCombo", { 704, 690, 132, 40 } },
    { "harmonics", { 840, 690, 78, 40 } },
};

// At the minimum size of 900 x 560 the caption row of the right panel shrinks to nothing.
const std::vector<BoundsCase> minimumSizeBounds {
    { "title", { 10, 10, 309, 40 } },
    { "bypass", { 324, 10, 74, 40 } },
    { "hold", { 403, 10, 74, 40 } },
    { "learn", { 482, 10, 74, 40 } },
    { "clear", { 561, 10, 74, 40 } },
    { "spectrum", { 5, 60, 635, 440 } },
    { "root", { 650, 55, 58, 0 } },
    { "mode", { 708, 55, 112, 0 } },
    { "centerTarget", { 820, 55, 56, 0 } },
    { "rootCombo", { 650, 57, 67, 23 } },
    { "modeCombo", { 722, 57, 97, 23 } },
    { "centerTargetCombo", { 823, 57, 67, 23 } },
    { "center", { 650, 82, 240, 23 } },
    { "midi", { 650, 107, 240, 23 } },
    { "freqOffset", { 650, 132, 240, 47 } },
    { "freqSpread", { 650, 181, 240, 47 } },
    { "stereoSpread", { 650, 230, 240, 47 } },
    { "steepness", { 650, 279, 240, 47 } },
    { "resonance", { 650, 328, 240, 47 } },
    { "noise", { 650, 377, 240, 47 } },
    { "mix", { 650, 426, 240, 47 } },
    { "gain", { 650, 475, 240, 47 } },
    { "match", { 650, 524, 240, 26 } },
    { "status", { 7, 510, 331, 40 } },
    { "notes", { 342, 510, 78, 40 } },
    { "noteGridFilterCombo", { 424, 510, 132, 40 } },
    { "harmonics", { 560, 510, 78, 40 } },
};

void expectBounds (const KelvarisLumEditorTestAccess& access, const std::vector<BoundsCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (access.child (c.id)->getBounds(), c.bounds);
    }
}

/** Removes every node of the tree that places the given component. */
void removeComponentNode (GuiSystem::LayoutNode& node, const juce::String& componentId)
{
    auto& children = node.children;
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [&] (const GuiSystem::LayoutNode& child) { return child.componentId == componentId; }),
                    children.end());

    for (auto& child : children)
        removeComponentNode (child, componentId);
}
} // namespace

TEST_F (EditorWindowTest, LaysEveryChildOutAtTheDesignSize)
{
    settleLayout();
    EXPECT_FALSE (access->layoutPending());

    expectBounds (*access, designSizeBounds);
    EXPECT_EQ (access->topPanel(), juce::Rectangle<int> (5, 5, 915, 50));
    EXPECT_EQ (access->rightPanel(), juce::Rectangle<int> (925, 5, 250, 730));
    EXPECT_EQ (access->statusPanel(), juce::Rectangle<int> (5, 685, 915, 50));
}

TEST_F (EditorWindowTest, LaysEveryChildOutAtTheMinimumSize)
{
    editor->setSize (900, 560);
    settleLayout();
    EXPECT_FALSE (access->layoutPending());

    expectBounds (*access, minimumSizeBounds);
    EXPECT_EQ (access->topPanel(), juce::Rectangle<int> (5, 5, 635, 50));
    EXPECT_EQ (access->rightPanel(), juce::Rectangle<int> (645, 5, 250, 550));
    EXPECT_EQ (access->statusPanel(), juce::Rectangle<int> (5, 505, 635, 50));
}

TEST_F (EditorWindowTest, ConstructionLaysOutOnceBeforeTheTimerDoes)
{
    // The first pass runs in the constructor; the resizes of construction leave one more pending.
    EXPECT_TRUE (access->layoutPending());
    expectBounds (*access, designSizeBounds);
}

TEST_F (EditorWindowTest, ALayoutWaitsUntilResizingHasBeenQuietFor150Milliseconds)
{
    const struct
    {
        const char* name;
        juce::uint32 resizeMs;
    } cases[] = {
        { "ordinary counter", 1000000u },
        { "counter wraps between resize and tick", 0xffffffa0u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->setSize (1180, 740);
        access->layOut();

        editor->setSize (900, 560);
        ASSERT_TRUE (access->layoutPending());
        access->setLastResize (c.resizeMs);

        access->tick (c.resizeMs + 149u);
        EXPECT_TRUE (access->layoutPending());
        EXPECT_EQ (access->child ("clear")->getBounds(), juce::Rectangle<int> (841, 10, 74, 40));

        access->tick (c.resizeMs + 150u);
        EXPECT_FALSE (access->layoutPending());
        expectBounds (*access, minimumSizeBounds);
    }
}

TEST_F (EditorWindowTest, TheTickThatLaysOutRefreshesNothingElse)
{
    editor->setSize (1000, 600);
    access->setLastResize (5000u);
    access->tick (5149u);
    access->tick (5150u);
    ASSERT_FALSE (access->layoutPending());

    processor->addNode (440.0f, 0.0f);
    processor->requestOutputMatch();

    // A further resize: the ticks until it has settled and the one that lays out leave the status
    // line and the Match button alone.
    editor->setSize (1100, 700);
    access->setLastResize (6000u);
    access->tick (6100u);
    access->tick (6150u);
    EXPECT_TRUE (access->statusText().startsWith ("No node selected"));
    EXPECT_TRUE (access->button ("match").isEnabled());

    access->tick (6172u);
    EXPECT_EQ (access->statusText(), juce::String ("Node 1  |  440 Hz  |  +0.0 dB  |  A4 on note"));
    EXPECT_FALSE (access->button ("match").isEnabled());
}

TEST_F (EditorWindowTest, ChildrenTheLayoutDoesNotPlaceGetEmptyBounds)
{
    ASSERT_EQ (access->child ("learn")->getBounds(), juce::Rectangle<int> (762, 10, 74, 40));

    removeComponentNode (access->guiConfig().root, "learn");
    access->layOut();

    EXPECT_EQ (access->child ("learn")->getBounds(), juce::Rectangle<int>());
    EXPECT_TRUE (access->child ("learn")->isVisible());
    EXPECT_EQ (access->child ("clear")->getBounds().getWidth(), 74);
    EXPECT_FALSE (access->child ("title")->getBounds().isEmpty());
}

TEST_F (EditorWindowTest, APanelMissingFromTheTreeHasNoRectangle)
{
    for (auto& child : access->guiConfig().root.children)
        if (child.id == "rightPanel")
            child.id = "somethingElse";

    access->layOut();

    EXPECT_TRUE (access->rightPanel().isEmpty());
    EXPECT_EQ (access->topPanel(), juce::Rectangle<int> (5, 5, 915, 50));
    EXPECT_EQ (access->child ("match")->getBounds(), juce::Rectangle<int> (930, 690, 240, 40));
}
