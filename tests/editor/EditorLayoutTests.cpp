/*
 * Checks where the editor's layout puts its panels and children, and when the layout runs. Tests
 * resize the editor, then either call layOut directly or drive ticks on the test's own clock. They
 * compare bounds with the embedded tables for the design and minimum sizes. A resize leaves a
 * layout pending, and a tick lays out only once 150 ms have passed since the last resize. That
 * tick refreshes nothing else, so the status line and the Match button change on the following
 * tick. Some tests edit the layout tree and lay out again.
 */
#include "EditorTestFixture.h"
#include "support/EmbeddedLayoutBounds.h"

#include <functional>
#include <vector>

namespace
{
// Each child in the table is checked against its rectangle, with the id in the trace so that a
// failure names the child.
void expectBounds (const KelvarisLumEditorTestAccess& access, const EmbeddedLayoutBounds::RectangleMap& expected)
{
    for (const auto& [id, bounds] : expected)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (access.child (id)->getBounds(), bounds);
    }
}

/** Removes every node of the tree that places the given component. */
void removeComponentNode (GuiSystem::LayoutNode& node, const juce::String& componentId)
{
    // Matching direct children are removed first, and only the survivors are searched, so a
    // removed node's subtree goes with it.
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

    expectBounds (*access, EmbeddedLayoutBounds::atDesignSize());
    // The numbers add up across the 1180 x 740 design size: 5 + 915 + 5 = 925 where the right
    // panel starts, 925 + 250 = 1175 leaving 5 of padding, and 685 + 50 = 735 = 740 - 5.
    EXPECT_EQ (access->topPanel(), juce::Rectangle<int> (5, 5, 915, 50));
    EXPECT_EQ (access->rightPanel(), juce::Rectangle<int> (925, 5, 250, 730));
    EXPECT_EQ (access->statusPanel(), juce::Rectangle<int> (5, 685, 915, 50));
}

TEST_F (EditorWindowTest, LaysEveryChildOutAtTheMinimumSize)
{
    // 900 x 560 is the minimum size; the smoke tests reject a width of 899 or a height of 559.
    editor->setSize (900, 560);
    settleLayout();
    EXPECT_FALSE (access->layoutPending());

    expectBounds (*access, EmbeddedLayoutBounds::atMinimumSize());
    EXPECT_EQ (access->topPanel(), juce::Rectangle<int> (5, 5, 635, 50));
    EXPECT_EQ (access->rightPanel(), juce::Rectangle<int> (645, 5, 250, 550));
    EXPECT_EQ (access->statusPanel(), juce::Rectangle<int> (5, 505, 635, 50));
}

TEST_F (EditorWindowTest, ConstructionLaysOutOnceBeforeTheTimerDoes)
{
    // The first pass runs in the constructor; the resizes of construction leave one more pending.
    EXPECT_TRUE (access->layoutPending());
    expectBounds (*access, EmbeddedLayoutBounds::atDesignSize());
}

TEST_F (EditorWindowTest, ALayoutWaitsUntilResizingHasBeenQuietFor150Milliseconds)
{
    // The second case puts the resize 96 ms before the 32-bit millisecond counter wraps, so
    // resizeMs + 149 and + 150 wrap past zero and the wait must hold as an unsigned difference.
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
        // This is set after setSize, so it replaces whatever time the resize recorded.
        access->setLastResize (c.resizeMs);

        access->tick (c.resizeMs + 149u);
        EXPECT_TRUE (access->layoutPending());
        // At 149 ms nothing has moved: clear still has its bounds from the 1180 x 740 layout.
        EXPECT_EQ (access->child ("clear")->getBounds(), juce::Rectangle<int> (841, 10, 74, 40));

        access->tick (c.resizeMs + 150u);
        EXPECT_FALSE (access->layoutPending());
        expectBounds (*access, EmbeddedLayoutBounds::atMinimumSize());
    }
}

TEST_F (EditorOnScreenTest, TheTickThatLaysOutRefreshesNothingElse)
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
    // At 100 ms the layout is still waiting, and 6150 is the tick that lays out.
    access->tick (6100u);
    access->tick (6150u);
    EXPECT_TRUE (access->statusText().startsWith ("No node selected"));
    EXPECT_TRUE (access->button ("match").isEnabled());

    // This is the next ordinary tick, 22 ms later, which shows the selected node and disables
    // Match.
    access->tick (6172u);
    EXPECT_EQ (access->statusText(), juce::String ("Node 1  |  440 Hz  |  +0.0 dB  |  A4 on note"));
    EXPECT_FALSE (access->button ("match").isEnabled());
}

TEST_F (EditorWindowTest, ChildrenTheLayoutDoesNotPlaceGetEmptyBounds)
{
    // At the design size learn ends at 762 + 74 = 836, 5 pixels left of clear at 841.
    ASSERT_EQ (access->child ("learn")->getBounds(), juce::Rectangle<int> (762, 10, 74, 40));

    // Only the tree loses the node, so the component stays a visible child and is given empty
    // bounds.
    removeComponentNode (access->guiConfig().root, "learn");
    access->layOut();

    EXPECT_EQ (access->child ("learn")->getBounds(), juce::Rectangle<int>());
    EXPECT_TRUE (access->child ("learn")->isVisible());
    EXPECT_EQ (access->child ("clear")->getBounds().getWidth(), 74);
    EXPECT_FALSE (access->child ("title")->getBounds().isEmpty());
}

TEST_F (EditorWindowTest, APanelMissingFromTheTreeHasNoRectangle)
{
    // After the rename, no rectangle is found for rightPanel, but the subtree is still laid out:
    // match keeps 930 = 925 + 5 and width 240 = 250 - 10.
    for (auto& child : access->guiConfig().root.children)
        if (child.id == "rightPanel")
            child.id = "somethingElse";

    access->layOut();

    EXPECT_TRUE (access->rightPanel().isEmpty());
    EXPECT_EQ (access->topPanel(), juce::Rectangle<int> (5, 5, 915, 50));
    EXPECT_EQ (access->child ("match")->getBounds(), juce::Rectangle<int> (930, 690, 240, 40));
}

TEST_F (EditorOnScreenTest, ALateResizeIsLaidOutBeforeTheTickATestLooksAt)
{
    processor->addNode (440.0f, 0.0f);

    // As a late event of the window server would: resized, and back to the same size.
    editor->setSize (editor->getWidth(), editor->getHeight() + 1);
    // Restoring the size still leaves a layout pending.
    editor->setSize (editor->getWidth(), editor->getHeight() - 1);
    ASSERT_TRUE (access->layoutPending());

    // The fixture's tick first settles the layout with a tick of its own, so this one is an
    // ordinary tick that refreshes the status.
    tick();
    EXPECT_FALSE (access->layoutPending());
    EXPECT_EQ (access->statusText(), juce::String ("Node 1  |  440 Hz  |  +0.0 dB  |  A4 on note"));
}
