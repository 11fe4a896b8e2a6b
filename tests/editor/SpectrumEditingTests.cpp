/*
 * Drives the spectrum view's mouse handlers directly and checks the processor's node table
 * afterwards. Each fixture builds a 1028 by 524 view over a fresh processor, turns graph
 * coordinates into pixels with the same frequency and gain mappings the view uses, then feeds
 * synthetic down, drag and up events. The cases cover adding nodes with and without note or
 * harmonic snapping, hit testing, removal with the right button, modifier-limited drags, and the
 * drag of the lowest node that rescales every other node while harmonic snap is on. Selection is
 * read under the processor's node lock.
 */
#include "EditorTestSupport.h"

#include "editor/SpectrumComponent.h"
#include "editor/SpectrumMapping.h"
#include "support/NamedCases.h"

namespace
{
using View = KelvarisLumAudioProcessorEditor::SpectrumComponent;
namespace Spectrum = KelvarisLum::Spectrum;

// Button-only modifier sets; press and dragTo use the left one unless a case passes another.
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// Adds a keyboard modifier such as shift or alt to a held left button, as a drag event would carry
// it.
juce::ModifierKeys leftWith (int flags)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | flags);
}

/** A view of 1028 by 524 pixels: with the built-in paddings its graph is (14, 12, 1000, 500). */
class SpectrumEditing : public ::testing::Test
{
protected:
    // With these bounds the graph spans 20 Hz at x 14 to 20 kHz at x 1014 on a log axis, about
    // 333.3 pixels per decade, and +24 dB at y 12 to -24 dB at y 512, 10.42 pixels per dB.
    SpectrumEditing() { view.setBounds (0, 0, 1028, 524); }

    // Reads the graph bounds from the view itself, so the point follows any change to the
    // paddings; for example 1000 Hz at 0 dB lands near (580.3, 262).
    juce::Point<float> pointFor (float hz, float db) const
    {
        const auto graph = view.getGraphBounds();
        return { graph.getX() + Spectrum::frequencyToX (hz, graph.getWidth()),
                 graph.getY() + Spectrum::gainToY (db, graph.getHeight()) };
    }

    void press (juce::Point<float> position, juce::ModifierKeys mods = left)
    {
        view.mouseDown (EditorTestSupport::makeMouseEvent (view, position, mods));
    }

    void dragTo (juce::Point<float> position, juce::ModifierKeys mods = left)
    {
        view.mouseDrag (EditorTestSupport::makeMouseEvent (view, position, mods));
    }

    // No button is held on release by default, matching a real mouse-up.
    void release (juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        view.mouseUp (EditorTestSupport::makeMouseEvent (view, position, mods));
    }

    // Reads a copy of the table, so later view events never change a Node already fetched.
    Node node (int index) const { return processor.copyNodes()[(size_t) index]; }

    // selectedNode is read under nodeLock, the same lock the fixtures hold when they write it.
    int selected() const
    {
        const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
        return processor.selectedNode;
    }

    // Writes all five parameters every time, so a case never inherits snapping from defaults;
    // root, mode and filter are passed as their raw choice indices.
    void setSnapping (bool notes, bool harmonics, int root = 0, int scale = 0, int filter = 0)
    {
        EditorTestSupport::setParameter (processor, "noteSnap", notes ? 1.0f : 0.0f);
        EditorTestSupport::setParameter (processor, "harmonicSnap", harmonics ? 1.0f : 0.0f);
        EditorTestSupport::setParameter (processor, "rootNote", (float) root);
        EditorTestSupport::setParameter (processor, "mode", (float) scale);
        EditorTestSupport::setParameter (processor, "noteGridFilter", (float) filter);
    }

    KelvarisLumAudioProcessor processor;
    KelvarisLum::GuiConfig config = EditorTestSupport::makeConfig();
    View view { processor, config };
};

//============================================================================== clicks with snapping off
struct ClickCase
{
    const char* name;
    juce::Point<float> position;
    float expectedHz, expectedDb;
};

void PrintTo (const ClickCase& c, std::ostream* os) { *os << c.name; }

class SpectrumClick : public SpectrumEditing, public ::testing::WithParamInterface<ClickCase> {};

TEST_P (SpectrumClick, AddsSelectedNodeAtClickedFrequencyAndGain)
{
    const auto& c = GetParam();
    press (c.position);

    ASSERT_EQ (processor.countActiveNodes(), 1);
    // The frequency tolerance is relative (one part in ten thousand), since the log axis makes
    // absolute error grow with frequency.
    EXPECT_NEAR (node (0).frequencyHz, c.expectedHz, c.expectedHz * 1.0e-4f);
    EXPECT_NEAR (node (0).gainDb, c.expectedDb, 1.0e-4f);
    EXPECT_EQ (selected(), 0);
}

INSTANTIATE_TEST_SUITE_P (Table, SpectrumClick, ::testing::Values (
    ClickCase { "top_left_corner", { 14.0f, 12.0f }, 20.0f, 24.0f },
    ClickCase { "centre", { 514.0f, 262.0f }, 632.455532f, 0.0f },
    ClickCase { "one_decade_up_at_quarter_height", { 14.0f + 1000.0f / 3.0f, 137.0f }, 200.0f, 12.0f },
    ClickCase { "last_pixel_before_bottom_right", { 1013.5f, 511.5f }, 20000.0f * std::pow (1000.0f, -0.5f / 1000.0f), -23.952f }),
    KelvarisLumTesting::NamedCase());

struct OutsideCase
{
    const char* name;
    juce::Point<float> position;
};

void PrintTo (const OutsideCase& c, std::ostream* os) { *os << c.name; }

class SpectrumClickOutsideGraph : public SpectrumEditing, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P (SpectrumClickOutsideGraph, ChangesNothing)
{
    processor.addNode (1000.0f, 0.0f);
    const auto before = processor.copyNodes();

    // Both buttons are tried at the same point, so neither adding nor removing may happen outside
    // the graph.
    press (GetParam().position);
    press (GetParam().position, right);

    const auto after = processor.copyNodes();
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ (after[i].active, before[i].active) << i;
        EXPECT_EQ (after[i].frequencyHz, before[i].frequencyHz) << i;
    }
}

// The graph is half-open: x 1014 and y 512 already lie outside, while 13.9 falls just left of the
// start.
INSTANTIATE_TEST_SUITE_P (Table, SpectrumClickOutsideGraph, ::testing::Values (
    OutsideCase { "left_padding", { 13.9f, 200.0f } },
    OutsideCase { "top_padding", { 400.0f, 11.0f } },
    OutsideCase { "right_edge_is_outside", { 1014.0f, 200.0f } },
    OutsideCase { "bottom_edge_is_outside", { 400.0f, 512.0f } },
    OutsideCase { "beyond_the_view", { -30.0f, 600.0f } }),
    KelvarisLumTesting::NamedCase());

//============================================================================== snapping
struct SnapCase
{
    const char* name;
    bool notes, harmonics;
    int root, scale, filter;
    // When set, the existing node takes index 0 and the clicked node is expected at index 1.
    float existingNodeHz; // 0 for none
    float clickHz;
    float expectedHz;
};

void PrintTo (const SnapCase& c, std::ostream* os) { *os << c.name; }

class SpectrumSnapping : public SpectrumEditing, public ::testing::WithParamInterface<SnapCase> {};

TEST_P (SpectrumSnapping, AddsNodeAtSnappedFrequency)
{
    const auto& c = GetParam();
    setSnapping (c.notes, c.harmonics, c.root, c.scale, c.filter);

    if (c.existingNodeHz > 0.0f)
        processor.addNode (c.existingNodeHz, 0.0f);

    press (pointFor (c.clickHz, -12.0f));

    // A new node is added after any existing one and becomes the selection.
    const auto index = c.existingNodeHz > 0.0f ? 1 : 0;
    ASSERT_TRUE (node (index).active);
    EXPECT_NEAR (node (index).frequencyHz, c.expectedHz, c.expectedHz * 2.0e-4f);
    EXPECT_NEAR (node (index).gainDb, -12.0f, 1.0e-3f);
    EXPECT_EQ (selected(), index);
}

// MIDI notes 60, 64, 69, 72 and 55 are C4, E4, A4, C5 and G3.
const float noteHz[] = { Spectrum::midiNoteFrequency (60), Spectrum::midiNoteFrequency (64),
                         Spectrum::midiNoteFrequency (69), Spectrum::midiNoteFrequency (72),
                         Spectrum::midiNoteFrequency (55) };

// Examples: 462 Hz in A minor goes to A4, though A#4 is nearer, because A# is not in the scale;
// 440 Hz with only C allowed goes up to C5, three semitones away rather than nine down; 190 Hz
// first snaps to the 200 Hz harmonic, then to G3; clicks above harmonic 128 of 100 Hz stay at
// 12800 Hz, clicks below the lowest node go to it.
INSTANTIATE_TEST_SUITE_P (Table, SpectrumSnapping, ::testing::Values (
    SnapCase { "off", false, false, 0, 0, 0, 0.0f, 450.0f, 450.0f },
    SnapCase { "notes_chromatic_full", true, false, 0, 0, 0, 0.0f, 450.0f, noteHz[2] },
    SnapCase { "notes_c_major_roots_up", true, false, 0, 1, 1, 0.0f, 440.0f, noteHz[3] },
    SnapCase { "notes_c_major_roots_down", true, false, 0, 1, 1, 0.0f, 300.0f, noteHz[0] },
    SnapCase { "notes_d_pentatonic_root_fifth", true, false, 2, 3, 2, 0.0f, 400.0f, noteHz[2] },
    SnapCase { "notes_whole_tone_triad", true, false, 0, 4, 4, 0.0f, 350.0f, noteHz[1] },
    SnapCase { "notes_a_minor_full", true, false, 9, 2, 0, 0.0f, 462.0f, noteHz[2] },
    SnapCase { "harmonics_below_lowest", false, true, 0, 0, 0, 100.0f, 40.0f, 100.0f },
    SnapCase { "harmonics_nearest", false, true, 0, 0, 0, 100.0f, 310.0f, 300.0f },
    SnapCase { "harmonics_held_at_128", false, true, 0, 0, 0, 100.0f, 15000.0f, 12800.0f },
    SnapCase { "harmonics_without_nodes", false, true, 0, 0, 0, 0.0f, 250.0f, 250.0f },
    SnapCase { "harmonic_then_note", true, true, 0, 0, 0, 100.0f, 190.0f, noteHz[4] }),
    KelvarisLumTesting::NamedCase());

// The press asks for 19 kHz but the stored value is the table's limit, 0.46 x 32000 = 14720, so
// snapping and the graph do not bypass the processor's clamp.
TEST_F (SpectrumEditing, SnappedFrequencyIsStillClampedByTheProcessor)
{
    // 0.46 x 32 kHz is the top of what the node table takes at this rate.
    processor.currentSampleRate.store (32000.0);
    press (pointFor (19000.0f, 0.0f));
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 14720.0f);
}

//============================================================================== hit test
TEST_F (SpectrumEditing, HitRadiusIsStrict)
{
    // A node at 20 Hz and 0 dB sits exactly on (14, 262).
    processor.addNode (20.0f, 0.0f);
    const auto radius = config.spectrumStyle.nodeHitRadius;
    const auto graph = view.getGraphBounds();

    // A distance equal to nodeHitRadius misses in either axis; only a strictly smaller one hits.
    EXPECT_EQ (view.findNodeAt ({ 14.0f + radius, 262.0f }, graph), -1);
    EXPECT_EQ (view.findNodeAt ({ 14.0f, 262.0f + radius }, graph), -1);
    EXPECT_EQ (view.findNodeAt ({ 14.0f + radius - 0.01f, 262.0f }, graph), 0);

    // Exactly on the radius a click adds a new node rather than grabbing the old one.
    press ({ 14.0f + radius, 262.0f });
    EXPECT_EQ (processor.countActiveNodes(), 2);
    EXPECT_EQ (selected(), 1);
}

TEST_F (SpectrumEditing, HitPrefersNearestThenLowerIndex)
{
    processor.addNode (1000.0f, 0.0f);
    processor.addNode (1000.0f, 0.0f);
    processor.addNode (1000.0f, 2.0f);
    const auto graph = view.getGraphBounds();
    const auto at = pointFor (1000.0f, 0.0f);

    // Nodes 0 and 1 share the exact spot, so the tie goes to the lower index; at 1.9 dB node 2 at
    // 2 dB is closer than both.
    EXPECT_EQ (view.findNodeAt (at, graph), 0);
    EXPECT_EQ (view.findNodeAt (pointFor (1000.0f, 1.9f), graph), 2);

    press (at);
    EXPECT_EQ (processor.countActiveNodes(), 3);
    EXPECT_EQ (selected(), 0);
}

TEST_F (SpectrumEditing, ClickOnNodeSelectsWithoutMovingIt)
{
    processor.addNode (500.0f, 3.0f);
    processor.addNode (2000.0f, -3.0f);
    ASSERT_EQ (selected(), 1);

    press (pointFor (500.0f, 3.0f) + juce::Point<float> (4.0f, -3.0f));
    release (pointFor (500.0f, 3.0f));

    EXPECT_EQ (selected(), 0);
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 500.0f);
    EXPECT_FLOAT_EQ (node (0).gainDb, 3.0f);
    EXPECT_EQ (processor.countActiveNodes(), 2);
}

// Every slot is taken by a 30 Hz node, so a press on empty graph must neither add a node nor grab
// one to drag.
TEST_F (SpectrumEditing, FullTableAddsNothingAndStartsNoDrag)
{
    for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
        processor.addNode (30.0f, -20.0f);

    press (pointFor (5000.0f, 10.0f));
    dragTo (pointFor (8000.0f, 5.0f));

    EXPECT_EQ (processor.countActiveNodes(), KelvarisLumAudioProcessor::kMaxNodes);
    // The last addNode selected the final slot, and the failed press leaves that selection alone.
    EXPECT_EQ (selected(), KelvarisLumAudioProcessor::kMaxNodes - 1);

    for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
        EXPECT_FLOAT_EQ (node (i).frequencyHz, 30.0f) << i;
}

//============================================================================== right click
TEST_F (SpectrumEditing, RightClickRemovesNodeUnderMouseAndClearsItsSelection)
{
    processor.addNode (300.0f, 0.0f);
    processor.addNode (3000.0f, 0.0f);
    ASSERT_EQ (selected(), 1);

    // Removing an unselected node keeps the selection index as it was.
    press (pointFor (300.0f, 0.0f), right);
    EXPECT_FALSE (node (0).active);
    EXPECT_EQ (selected(), 1);

    // With both buttons held the right one decides, and removing the selected node clears the
    // selection to -1.
    press (pointFor (3000.0f, 0.0f), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier
                                                        | juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (node (1).active);
    EXPECT_EQ (selected(), -1);
}

TEST_F (SpectrumEditing, RightClickOnEmptyGraphRemovesNothingButEndsTheDrag)
{
    processor.addNode (300.0f, 0.0f);
    press (pointFor (300.0f, 0.0f));

    // The right press on empty graph ends the drag begun by the left press, so the following drag
    // moves nothing.
    press (pointFor (5000.0f, 0.0f), right);
    EXPECT_EQ (processor.countActiveNodes(), 1);

    dragTo (pointFor (900.0f, 6.0f));
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 300.0f);
    EXPECT_FLOAT_EQ (node (0).gainDb, 0.0f);
}

// Middle-button presses neither add, remove nor start a drag.
TEST_F (SpectrumEditing, MiddleButtonIsIgnored)
{
    processor.addNode (300.0f, 0.0f);
    press (pointFor (300.0f, 0.0f), juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    press (pointFor (3000.0f, 0.0f), juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    dragTo (pointFor (900.0f, 6.0f));

    EXPECT_EQ (processor.countActiveNodes(), 1);
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 300.0f);
}

//============================================================================== drags
struct DragCase
{
    const char* name;
    int modifierFlags;
    bool frequencyFollows, gainFollows;
};

void PrintTo (const DragCase& c, std::ostream* os) { *os << c.name; }

class SpectrumDrag : public SpectrumEditing, public ::testing::WithParamInterface<DragCase> {};

TEST_P (SpectrumDrag, ShiftHoldsFrequencyAltHoldsGain)
{
    const auto& c = GetParam();
    processor.addNode (1000.0f, 0.0f);

    press (pointFor (1000.0f, 0.0f));
    dragTo (pointFor (4000.0f, 9.0f), leftWith (c.modifierFlags));

    EXPECT_NEAR (node (0).frequencyHz, c.frequencyFollows ? 4000.0f : 1000.0f, 0.5f);
    EXPECT_NEAR (node (0).gainDb, c.gainFollows ? 9.0f : 0.0f, 1.0e-3f);
    EXPECT_EQ (selected(), 0);
}

// Shift keeps the frequency and alt keeps the gain; with both held, neither is kept.
INSTANTIATE_TEST_SUITE_P (Table, SpectrumDrag, ::testing::Values (
    DragCase { "no_modifier_moves_both", 0, true, true },
    DragCase { "shift_moves_gain_only", juce::ModifierKeys::shiftModifier, false, true },
    DragCase { "alt_moves_frequency_only", juce::ModifierKeys::altModifier, true, false },
    DragCase { "shift_and_alt_move_both", juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, true, true }),
    KelvarisLumTesting::NamedCase());

TEST_F (SpectrumEditing, DragPositionsAreHeldOnTheGraph)
{
    press ({ 14.0f, 12.0f });
    ASSERT_FLOAT_EQ (node (0).frequencyHz, 20.0f);
    ASSERT_FLOAT_EQ (node (0).gainDb, 24.0f);

    // Positions past the graph are clamped to its edges, 20 kHz and -24 dB, before they reach the
    // node.
    dragTo ({ 1300.0f, 900.0f });
    EXPECT_NEAR (node (0).frequencyHz, 20000.0f, 0.1f);
    EXPECT_FLOAT_EQ (node (0).gainDb, -24.0f);

    // At 32 kHz the table's clamp takes over from the graph's right edge.
    processor.currentSampleRate.store (32000.0);
    // Here the table's 14720 Hz limit is lower than the graph's 20 kHz edge, so it is the one that
    // holds.
    dragTo ({ 1300.0f, -50.0f });
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 14720.0f);
    EXPECT_FLOAT_EQ (node (0).gainDb, 24.0f);
}

TEST_F (SpectrumEditing, DragOfNewNodeSnapsToNotes)
{
    setSnapping (true, false, 0, 1, 0);
    press (pointFor (500.0f, 0.0f));
    // In C major the nearest scale note to 500 Hz is B4, MIDI 71; the drag to 1040 Hz then snaps
    // to C6, MIDI 84.
    ASSERT_NEAR (node (0).frequencyHz, Spectrum::midiNoteFrequency (71), 0.01f);

    dragTo (pointFor (1040.0f, 0.0f));
    EXPECT_NEAR (node (0).frequencyHz, Spectrum::midiNoteFrequency (84), 0.01f);
}

TEST_F (SpectrumEditing, DragOfOtherNodeSnapsToHarmonics)
{
    setSnapping (false, true);
    processor.addNode (100.0f, 0.0f);
    processor.addNode (200.0f, 0.0f);

    press (pointFor (200.0f, 0.0f));
    dragTo (pointFor (340.0f, 0.0f));

    // Only the dragged node moves; 340 Hz snaps to 300 Hz, harmonic 3 of the 100 Hz lowest node.
    EXPECT_FLOAT_EQ (node (1).frequencyHz, 300.0f);
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 100.0f);
}

TEST_F (SpectrumEditing, MouseUpEndsTheDragAndKeepsTheSelection)
{
    processor.addNode (1000.0f, 0.0f);
    press (pointFor (1000.0f, 0.0f));
    release (pointFor (1000.0f, 0.0f));
    dragTo (pointFor (3000.0f, 5.0f));

    EXPECT_FLOAT_EQ (node (0).frequencyHz, 1000.0f);
    EXPECT_EQ (selected(), 0);
}

//============================================================================== harmonic root drag
class HarmonicRootDrag : public SpectrumEditing
{
protected:
    // The root is the lowest node, not index 0; the others stand at ratios 2 and 8 to it.
    HarmonicRootDrag()
    {
        setSnapping (false, true);
        processor.addNode (200.0f, 3.0f);   // index 0
        processor.addNode (100.0f, -6.0f);  // index 1: the root
        processor.addNode (800.0f, 6.0f);   // index 2: ratio 8
    }
};

TEST_F (HarmonicRootDrag, RescalesEveryNodeFromTheTableAtDragStart)
{
    press (pointFor (100.0f, -6.0f));
    dragTo (pointFor (150.0f, -3.0f));

    // The drag from 100 to 150 Hz gives a factor of 1.5, applied to each other node's start
    // frequency (200 to 300, 800 to 1200) while their gains stay put.
    EXPECT_NEAR (node (1).frequencyHz, 150.0f, 0.02f);
    EXPECT_NEAR (node (0).frequencyHz, 300.0f, 0.04f);
    EXPECT_NEAR (node (2).frequencyHz, 1200.0f, 0.2f);
    EXPECT_NEAR (node (1).gainDb, -3.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (node (0).gainDb, 3.0f);
    EXPECT_FLOAT_EQ (node (2).gainDb, 6.0f);
    EXPECT_EQ (selected(), 1);

    // The root itself is not snapped to a harmonic of the (moved) lowest node, and later
    // events scale from the start of the drag, not from the previous event.
    dragTo (pointFor (130.0f, -3.0f));
    // 130 Hz gives factor 1.3 against the starting 100 Hz, hence 260 and 1040 rather than values
    // built on 150.
    EXPECT_NEAR (node (1).frequencyHz, 130.0f, 0.02f);
    EXPECT_NEAR (node (0).frequencyHz, 260.0f, 0.04f);
    EXPECT_NEAR (node (2).frequencyHz, 1040.0f, 0.2f);
}

TEST_F (HarmonicRootDrag, HighestNodeStopsAtTwentyKilohertz)
{
    press (pointFor (100.0f, -6.0f));
    dragTo ({ 2000.0f, 262.0f });

    // The pointer is clamped to the 20 kHz edge, but the factor is limited so the ratio-8 node
    // reaches just 20 kHz: 20000 / 8 = 2500 Hz for the root, 5000 Hz for the ratio-2 node.
    EXPECT_NEAR (node (1).frequencyHz, 2500.0f, 0.01f);
    EXPECT_NEAR (node (2).frequencyHz, 20000.0f, 0.1f);
    EXPECT_NEAR (node (0).frequencyHz, 5000.0f, 0.02f);
}

TEST_F (HarmonicRootDrag, IsSnappedToNotesWhenNoteSnapIsOn)
{
    EditorTestSupport::setParameter (processor, "noteSnap", 1.0f);
    press (pointFor (100.0f, -6.0f));
    dragTo (pointFor (150.0f, -6.0f));

    // The root snaps to D3 and the other nodes follow with the snapped factor, so ratio 8 is kept
    // exactly.
    const auto root = Spectrum::midiNoteFrequency (50); // D3, the note nearest 150 Hz
    EXPECT_NEAR (node (1).frequencyHz, root, 0.01f);
    EXPECT_NEAR (node (2).frequencyHz, root * 8.0f, 0.1f);
}

// With harmonic snap off the lowest node is dragged like any other and the rest stay put.
TEST_F (HarmonicRootDrag, WithoutHarmonicSnapOnlyTheRootMoves)
{
    EditorTestSupport::setParameter (processor, "harmonicSnap", 0.0f);
    press (pointFor (100.0f, -6.0f));
    dragTo (pointFor (150.0f, -6.0f));

    EXPECT_NEAR (node (1).frequencyHz, 150.0f, 0.02f);
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 200.0f);
    EXPECT_FLOAT_EQ (node (2).frequencyHz, 800.0f);
}

// The graph starts at 20 Hz, so an 18 Hz root is drawn at its left edge and is hit there.
TEST_F (SpectrumEditing, ShiftDragOfRootBelowTwentyHertzLiftsEveryNode)
{
    setSnapping (false, true);
    processor.addNode (18.0f, 0.0f);
    processor.addNode (36.0f, 0.0f);

    // The 18 Hz node is drawn on the graph's left edge.
    press ({ 14.0f, 262.0f });
    ASSERT_EQ (selected(), 0);
    dragTo ({ 300.0f, 137.0f }, leftWith (juce::ModifierKeys::shiftModifier));

    // Shift should hold the frequency, yet the root is lifted to 20 Hz and node 1 follows by 20 /
    // 18, from 36 to 40 Hz; the gain still follows the pointer to 12 dB, and only the root's gain
    // changes.
    EXPECT_FLOAT_EQ (node (0).frequencyHz, 20.0f);
    EXPECT_NEAR (node (1).frequencyHz, 40.0f, 1.0e-3f);
    EXPECT_NEAR (node (0).gainDb, 12.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (node (1).gainDb, 0.0f);
}
} // namespace
