/*
 * Tests the processor's saved state: the binary block it writes, the XML text inside that block,
 * and how setStateInformation reads blocks built by hand. A fixture moves a processor far from a
 * new one, so any field a block could reach shows a change after a restore. Rejected rows must
 * leave both the snapshot and the next saved bytes unchanged. Accepted rows check what was read,
 * then save again and read that into a new processor to get the same snapshot. Builder helpers
 * splice chosen bytes into one valid text at fixed places, and later tests cut blocks at every
 * length, probe the size limit, and play audio to show that a restore keeps output steady and
 * finite.
 */
#include <gtest/gtest.h>

#include "support/NamedCases.h"
#include "support/ProcessorTestAccess.h"
#include "support/StateBlocks.h"

#include <functional>

using namespace KelvarisLumTesting;

namespace
{
using Processor = KelvarisLumAudioProcessor;

// A value off the default for every parameter, on its step grid.
const std::pair<const char*, float> kChangedParameters[] = {
    { "bypass", 1.0f },           { "holdSpectrum", 1.0f },        { "noteSnap", 1.0f },
    { "harmonicSnap", 1.0f },     { "midiFollow", 1.0f },          { "rootNote", 9.0f },
    { "mode", 3.0f },             { "centerTarget", 0.0f },        { "freqOffsetSemitones", -7.25f },
    { "globalGainDb", 13.5f },    { "freqSpread", 0.375f },        { "stereoSpreadCents", -22.5f },
    { "steepness", 0.8f },        { "resonance", 0.125f },         { "noise", 0.25f },
    { "noteGridFilter", 5.0f },   { "mix", 0.625f },
};

// Sets all 17 entries of kChangedParameters through setParameter; that count is the number of
// PARAM children the written-XML test expects.
void changeEveryParameter (Processor& processor)
{
    for (const auto& [id, value] : kChangedParameters)
        setParameter (processor, id, value);
}

// Indexes the node table with an int, cast to size_t; the callers here pass slots within 0 to
// kMaxNodes - 1.
const Node& slot (const Processor::NodeArray& table, int index)
{
    return table[(size_t) index];
}

// Checks the whole table against a list of slots. Listed slots must be active, and every other
// slot must be inactive and reset to 440 Hz and 0 dB, so a restore that only marks a stale node
// inactive still fails. An empty list means no slot may be active.
void expectOnlyActive (const Processor& processor, std::vector<int> expectedSlots)
{
    const auto table = processor.copyNodes();

    for (int i = 0; i < Processor::kMaxNodes; ++i)
    {
        const auto expected = std::find (expectedSlots.begin(), expectedSlots.end(), i) != expectedSlots.end();
        EXPECT_EQ (slot (table, i).active, expected) << "slot " << i;

        if (! expected)
        {
            // Exact comparisons: the reset values are expected bit for bit, not within a
            // tolerance.
            EXPECT_EQ (slot (table, i).frequencyHz, 440.0f) << "slot " << i;
            EXPECT_EQ (slot (table, i).gainDb, 0.0f) << "slot " << i;
        }
    }
}

// Requires one slot to be active at the given frequency and gain, within EXPECT_FLOAT_EQ's
// tolerance; it says nothing of other slots, so tests pair it with expectOnlyActive.
void expectNode (const Processor& processor, int index, float hz, float db)
{
    const auto node = slot (processor.copyNodes(), index);
    EXPECT_TRUE (node.active) << "slot " << index;
    EXPECT_FLOAT_EQ (node.frequencyHz, hz) << "slot " << index;
    EXPECT_FLOAT_EQ (node.gainDb, db) << "slot " << index;
}

// Counts direct children whose tag matches without regard to case, so "nodes" and "Nodes" both
// count; grandchildren are not visited.
int countChildren (const juce::XmlElement& parent, const char* tag)
{
    int count = 0;

    for (auto* child : parent.getChildIterator())
        count += child->getTagName().equalsIgnoreCase (tag) ? 1 : 0;

    return count;
}

// Puts in front the declaration and the single space that saved text is expected to begin with,
// with no newline, as WrittenBlockHasTheBinaryXmlLayout checks.
juce::String document (const juce::String& root)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + root;
}

// Leaves the processor's state different from a new one everywhere a block can reach.
void moveFarFromNew (Processor& processor)
{
    // With these steps the round-trip test expects slots 1 and 2 active and the selection on slot
    // 1.
    changeEveryParameter (processor);
    processor.addNode (300.0f, 4.0f);
    processor.addNode (2500.0f, -6.0f);
    processor.addNode (5000.0f, 1.0f);
    // Removing slot 0 leaves a gap below the active slots, so a reader that packed nodes from slot
    // 0 upward would be caught.
    processor.removeNode (0);
    // The values match what slot 1 already holds; the tests then expect the selection on slot 1.
    processor.setNode (1, 2500.0f, -6.0f);
}

class SavedStateTest : public ::testing::Test
{
protected:
    // Every test in this fixture starts from the far state, so a restore that leaves any field
    // alone shows up as a mismatch with what the block holds.
    void SetUp() override { moveFarFromNew (processor); }

    Processor processor;
};
} // namespace

//==============================================================================
TEST_F (SavedStateTest, RoundTripIntoANewProcessorKeepsEverything)
{
    // The block is taken once and compared at the end, byte for byte, with what the restored
    // processor writes.
    const auto block = savedState (processor);
    Processor restored;
    restore (restored, block);

    // Compares with the source processor's value, not with the table's literals, so the check
    // holds whatever rounding the parameter itself applies.
    for (const auto& [id, value] : kChangedParameters)
        EXPECT_EQ (parameterValue (restored, id), parameterValue (processor, id)) << id;

    EXPECT_TRUE (ProcessorSnapshot::of (restored) == ProcessorSnapshot::of (processor));
    // Only slots 1 and 2: the gap at slot 0 must survive the round trip rather than be packed
    // away.
    expectOnlyActive (restored, { 1, 2 });
    EXPECT_EQ (selectionOf (restored), 1);
    // Writing the restored state must give the same bytes, so nothing read is written back in
    // another form.
    EXPECT_EQ (savedState (restored), block);
}

TEST_F (SavedStateTest, UnnamedSlotsAreClearedWhateverTheyHeld)
{
    // The block names slot 3 only, while the fixture holds slots 1 and 2; those two must be
    // cleared to inactive, 440 Hz and 0 dB, not kept.
    const auto block = stateBlock (document ("<PARAMETERS selectedNode=\"3\"><Nodes>"
                                             "<Node index=\"3\" frequencyHz=\"750\" gainDb=\"-2\"/></Nodes></PARAMETERS>"));
    restore (processor, block);

    expectOnlyActive (processor, { 3 });
    expectNode (processor, 3, 750.0f, -2.0f);
    EXPECT_EQ (selectionOf (processor), 3);
}

TEST_F (SavedStateTest, WrittenBlockHasTheBinaryXmlLayout)
{
    const auto block = savedState (processor);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    // More than 9 bytes means the 8 header bytes, at least one byte of text and the trailing zero,
    // so the reads below stay inside the block.
    ASSERT_GT (block.getSize(), 9u);

    // The first four bytes must hold a fixed value: the bytes of the 0x21324356 passed to
    // stateBlock elsewhere, in little-endian order.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // Bytes 4 to 7 state the text length: the block less 8 header bytes and the trailing zero, so
    // a 120-byte block states 111.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (std::uint32_t) block.getSize() - 9);
    // One zero byte follows the text, and the stated length leaves it out.
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = savedText (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS")) << text;
    // containsAnyOf looks for either character alone, so the saved document holds neither a
    // carriage return nor a line feed and is a single line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>")) << text;
}

TEST_F (SavedStateTest, WrittenXmlHoldsParametersThenOneNodeListAndTheSelection)
{
    const auto xml = savedXml (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // The fallback 99 differs from every legal answer, so a missing attribute fails instead of
    // passing as a default.
    EXPECT_EQ (xml->getIntAttribute ("selectedNode", 99), 1);
    // One PARAM per parameter, 17 in all, the same count as kChangedParameters.
    EXPECT_EQ (countChildren (*xml, "PARAM"), 17);
    ASSERT_EQ (countChildren (*xml, "Nodes"), 1);
    // The node list must come last, after every PARAM.
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "Nodes");

    const auto* nodes = xml->getChildByName ("Nodes");
    // Only active slots are written, in slot order: the fixture's slots 1 and 2.
    ASSERT_EQ (nodes->getNumChildElements(), 2);
    const std::pair<int, float> expected[] = { { 1, 2500.0f }, { 2, 5000.0f } };

    for (int i = 0; i < 2; ++i)
    {
        const auto* node = nodes->getChildElement (i);
        EXPECT_EQ (node->getTagName(), "Node");
        // Exactly three attributes, in this order. Only index and frequency are checked for their
        // values.
        ASSERT_EQ (node->getNumAttributes(), 3);
        EXPECT_EQ (node->getAttributeName (0), "index");
        EXPECT_EQ (node->getAttributeName (1), "frequencyHz");
        EXPECT_EQ (node->getAttributeName (2), "gainDb");
        EXPECT_EQ (node->getIntAttribute ("index"), expected[i].first);
        // The double read back and cast to float must equal the stored float exactly, so the text
        // keeps full float precision.
        EXPECT_EQ ((float) node->getDoubleAttribute ("frequencyHz"), expected[i].second);
    }
}

TEST_F (SavedStateTest, SelectionAttributeIsWrittenOnceAfterARestoreThatCarriedOne)
{
    // Restores a block that carries a selection, then moves the selection to slot 2; the next save
    // must hold one selectedNode showing 2, not the restored 1.
    restore (processor, savedState (processor));
    processor.setNode (2, 5000.0f, 1.0f);

    const auto text = savedText (savedState (processor));
    EXPECT_EQ (text.indexOf ("selectedNode"), text.lastIndexOf ("selectedNode"));
    EXPECT_EQ (savedXml (processor)->getIntAttribute ("selectedNode"), 2);
}

TEST (SavedState, NewProcessorWritesNoNodesAndNoSelection)
{
    Processor processor;
    const auto xml = savedXml (processor);
    ASSERT_NE (xml, nullptr);
    // -1 reads as no selection; with 99 as the fallback, a result of -1 means the attribute is
    // present and holds -1.
    EXPECT_EQ (xml->getIntAttribute ("selectedNode", 99), -1);
    // A new processor still writes an empty node list rather than leaving it out.
    ASSERT_NE (xml->getChildByName ("Nodes"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Nodes")->getNumChildElements(), 0);
}

//==============================================================================
namespace
{
// One rejected row: a name that PrintTo and NamedCase use for output and test names, and a factory
// that builds the block.
struct RejectedCase
{
    const char* name;
    // A factory, not a block, so large rows such as the 30,000-level one are built only inside
    // their own test.
    std::function<juce::MemoryBlock()> block;
};

// Lets GoogleTest print the row by its name instead of dumping the struct's bytes.
void PrintTo (const RejectedCase& c, std::ostream* os) { *os << c.name; }

// Rejected rows start from the fixture's far state, so any part of a block that was applied would
// show.
class SavedStateRejected : public SavedStateTest, public ::testing::WithParamInterface<RejectedCase> {};
} // namespace

TEST_P (SavedStateRejected, ChangesNothing)
{
    const auto before = ProcessorSnapshot::of (processor);
    // The bytes saved before the call are a second check beside the snapshot: after a rejected
    // block, the next save must match them byte for byte.
    const auto bytesBefore = savedState (processor);

    const auto block = GetParam().block();
    // Calls setStateInformation directly, with the block's own size cast to int.
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_TRUE (ProcessorSnapshot::of (processor) == before);
    EXPECT_EQ (savedState (processor), bytesBefore);
}

namespace
{
// The reference valid text: one PARAM, a node list holding slot 0, and selection 0. It has four
// elements in all, which the CDATA count row depends on, and the builders below splice bytes into
// it at fixed marks.
const auto kValidText = document ("<PARAMETERS selectedNode=\"0\"><PARAM id=\"mix\" value=\"0.1\"/>"
                                  "<Nodes><Node index=\"0\" frequencyHz=\"100\" gainDb=\"1\"/></Nodes></PARAMETERS>");

// The valid block with these bytes as its "globalGainDb" value.
juce::MemoryBlock withGainText (const std::string& valueBytes)
{
    // Built from raw bytes through stateBlockOfBytes, so invalid UTF-8 reaches the block as
    // written. The node has no gainDb, so the PARAM value is the only place the bytes land.
    return stateBlockOfBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS selectedNode=\"0\">"
                              "<PARAM id=\"globalGainDb\" value=\""
                              + valueBytes + "\"/><Nodes><Node index=\"0\" frequencyHz=\"100\"/></Nodes></PARAMETERS>");
}

// The valid text followed, after its root, by bytes that the framework's reader would skip.
juce::MemoryBlock withTrailingBytes (const std::string& bytes, std::optional<std::int32_t> statedLength = std::nullopt)
{
    // The bytes follow the root's end tag directly. A stated length, when given, can end inside
    // them or cover them all.
    return stateBlockOfBytes (kValidText.toStdString() + bytes, statedLength);
}

// The valid text with these bytes as the text just inside its root.
juce::MemoryBlock withContent (const std::string& bytes)
{
    auto text = kValidText.toStdString();
    const std::string rootStart ("selectedNode=\"0\">");
    // Inserts just after the root's start tag and before the PARAM, so the bytes are the root's
    // first content; the mark is part of kValidText, so find locates it.
    return stateBlockOfBytes (text.insert (text.find (rootStart) + rootStart.size(), bytes));
}

// The valid text with these bytes as the value of an attribute of its root.
juce::MemoryBlock withRootValue (const std::string& valueBytes)
{
    auto text = kValidText.toStdString();
    // Adds an attribute named note just before selectedNode in the root start tag. Its value is
    // the bytes unescaped, so a row can put any text there.
    return stateBlockOfBytes (text.insert (text.find ("selectedNode"), "note=\"" + valueBytes + "\" "));
}

// Joins count copies of piece; a count of 0 or less gives an empty string.
std::string repeated (const std::string& piece, int count)
{
    std::string text;

    for (int i = 0; i < count; ++i)
        text += piece;

    return text;
}

// A root holding elements nested `depth` levels deep, the root's own level included.
juce::String nestedRoot (int depth)
{
    // Puts depth - 1 nested <a> elements under the root and the PARAM at level 2. Depth 16 gives
    // 15 of them, and a depth of 1 or less adds none.
    return "<PARAMETERS>" + juce::String (repeated ("<a>", depth - 1)) + juce::String (repeated ("</a>", depth - 1))
           + "<PARAM id=\"mix\" value=\"0.1\"/></PARAMETERS>";
}

// A root with `count` attributes of distinct names, the selection among them, and a PARAM
// element with as many.
juce::String rootWithAttributes (int count)
{
    // The root gets selectedNode and a1 up to a(count - 1), count attributes in all. The PARAM
    // gets id, a1 up to a(count - 2) and value, also count. With 64, the root holds selectedNode
    // and a1..a63, and the PARAM holds id, a1..a62 and value.
    std::string attributes;

    for (int i = 1; i < count; ++i)
        attributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

    // rfind finds where the last " aN" pair starts, and the substring drops that pair, so the
    // PARAM has room for value and stays at count.
    const auto allButTheLast = attributes.substr (0, attributes.rfind (" a"));
    return "<PARAMETERS selectedNode=\"1\"" + juce::String (attributes) + "><PARAM id=\"mix\"" + juce::String (allButTheLast)
           + " value=\"0.1\"/><Nodes><Node index=\"1\"/></Nodes></PARAMETERS>";
}

// A root with `count` attributes of this value besides the selection.
juce::String rootWithValues (int count, const std::string& value)
{
    std::string attributes;

    // Writes count - 1 attributes, v0 upward, each holding the given value, plus selectedNode, for
    // count in all. With 64 values of 300 references each, 63 values carry 18,900 references.
    for (int i = 0; i < count - 1; ++i)
        attributes += " v" + std::to_string (i) + "=\"" + value + "\"";

    return "<PARAMETERS selectedNode=\"1\"" + juce::String (attributes)
           + "><PARAM id=\"mix\" value=\"0.1\"/><Nodes><Node index=\"1\"/></Nodes></PARAMETERS>";
}

// A root holding `count` elements in all, itself and a list of 32 nodes included.
juce::String rootWithElements (int count)
{
    // The root, the PARAM, the node list and its 32 nodes make 35 elements; count - 35 empty <x/>
    // fillers bring the total to count, so count must be at least 35. With 1008 there are 973
    // fillers.
    juce::String nodes;

    for (int i = 0; i < 32; ++i)
        nodes << "<Node index=\"" << i << "\"/>";

    return "<PARAMETERS><PARAM id=\"mix\" value=\"0.1\"/>" + juce::String (repeated ("<x/>", count - 35)) + "<Nodes>" + nodes
           + "</Nodes></PARAMETERS>";
}

// The valid text padded after its root with white space to a block of this many bytes.
juce::MemoryBlock validBlockOfSize (std::size_t size)
{
    // Pads the text with spaces to size - 9 bytes; with the 8 header bytes and the trailing zero
    // the block is size bytes, as the largest-size test asserts. A size below the text's length
    // plus 9 would cut the text instead. At 16 MiB the text is 16,777,207 bytes.
    auto text = kValidText.toStdString();
    text.resize (size - 9, ' ');
    return stateBlockOfBytes (text);
}

// 16,777,216 bytes: the largest block read. The accepted test uses this size and the last rejected
// row uses one byte more.
constexpr std::size_t kLargestBlock = 16 * 1024 * 1024;

} // namespace

// The rows cover header faults (empty, eight bytes with no text, wrong or byte-swapped magic,
// stated lengths of zero, negative or cut short), wrong roots, text that is not UTF-8, document
// types, depth, attribute and element counts past the limits, malformed markup and references,
// content outside the root, and roots that never end. Each is built from kValidText or a short
// literal. HeaderOnly states 40 bytes of text but carries only its 8-byte header and no zero.
INSTANTIATE_TEST_SUITE_P (
    Blocks, SavedStateRejected,
    ::testing::Values (
        RejectedCase { "Empty", [] { return juce::MemoryBlock(); } },
        RejectedCase { "HeaderOnly", [] { return stateBlock ({}, 40, 0x21324356u, false); } },
        RejectedCase { "EightBytesOfAValidBlock",
                       [] { auto b = stateBlock (kValidText); b.setSize (8); return b; } },
        RejectedCase { "WrongMagic", [] { return stateBlock (kValidText, std::nullopt, 0x21324357u); } },
        RejectedCase { "MagicInBigEndianOrder", [] { return stateBlock (kValidText, std::nullopt, 0x56433221u); } },
        RejectedCase { "LengthZero", [] { return stateBlock (kValidText, 0); } },
        RejectedCase { "LengthNegative", [] { return stateBlock (kValidText, -5); } },
        RejectedCase { "LengthMostNegative", [] { return stateBlock (kValidText, std::numeric_limits<std::int32_t>::min()); } },
        RejectedCase { "NotXml", [] { return stateBlock ("this is not a document"); } },
        RejectedCase { "OnlyTheDeclaration", [] { return stateBlock ("<?xml version=\"1.0\"?>"); } },
        RejectedCase { "LengthCutsBeforeTheRoot", [] { return stateBlock (kValidText, 30); } },
        RejectedCase { "OtherRootTag", [] { return stateBlock (kValidText.replace ("PARAMETERS", "PLUGINSTATE")); } },
        RejectedCase { "LongerRootTag", [] { return stateBlock (kValidText.replace ("PARAMETERS", "PARAMETERSX")); } },
        RejectedCase { "ParamAsRoot", [] { return stateBlock (document ("<PARAM id=\"mix\" value=\"0.1\"/>")); } },
        // Text that is not UTF-8 is refused whole: the framework's decoder reads past the end
        // of a sequence cut short, and reads stray bytes as other characters.
        RejectedCase { "TwentyOneBytesEndingInsideASequence",
                       [] { return stateBlockOfBytes ("<PARAMETERS>\xF1", std::nullopt, 0x21324356u, false); } },
        RejectedCase { "StrayContinuationByteInAValue", [] { return withGainText ("42.\xB6" "8"); } },
        RejectedCase { "OverlongTwoByteForm", [] { return withGainText ("1\xC0\xAF"); } },
        RejectedCase { "OverlongThreeByteForm", [] { return withGainText ("1\xE0\x80\xAF"); } },
        RejectedCase { "OverlongFourByteForm", [] { return withGainText ("1\xF0\x80\x80\xAF"); } },
        RejectedCase { "Surrogate", [] { return withGainText ("1\xED\xA0\x80"); } },
        RejectedCase { "AboveTheLastCodePoint", [] { return withGainText ("1\xF4\x90\x80\x80"); } },
        RejectedCase { "LeadByteOfNoForm", [] { return withGainText ("1\xF8\x88\x80\x80\x80"); } },
        RejectedCase { "SequenceCutByTheNextCharacter", [] { return withGainText ("1\xE2\x82"); } },
        RejectedCase { "SequenceCutByTheStatedLength",
                       [] { return withTrailingBytes ("\xE2\x82\xAC", kValidText.getNumBytesAsUTF8() + 2); } },
        RejectedCase { "SequenceCutByAZeroByte", [] { return withTrailingBytes (std::string ("\xE2\x82\0\xAC", 4)); } },
        // The framework's reader can recurse without end through a document type's entities.
        RejectedCase { "DocumentTypeWithASelfReferringEntity",
                       [] { return stateBlock ("<!DOCTYPE PARAMETERS [<!ENTITY a \"&xa;\">]><PARAMETERS v=\"&a;\"/>"); } },
        RejectedCase { "AnyDocumentType",
                       [] { return stateBlock (kValidText.replace ("?> ", "?><!DOCTYPE PARAMETERS>")); } },
        // The framework's parser recurses once a level: 30,000 overflow the stack, 20,000 take
        // seconds. A saved block is three levels deep; sixteen are allowed.
        RejectedCase { "ThirtyThousandLevels", [] { return stateBlock (document (nestedRoot (30000))); } },
        RejectedCase { "TwentyThousandLevels", [] { return stateBlock (document (nestedRoot (20000))); } },
        RejectedCase { "SeventeenLevels", [] { return stateBlock (document (nestedRoot (17))); } },
        // The framework's parser loops for ever on this one.
        RejectedCase { "ProcessingInstructionInTheRoot", [] { return stateBlock ("<PARAMETERS><?" "?>H</PARAMETERS>"); } },
        RejectedCase { "ProcessingInstructionAfterTheRoot", [] { return withTrailingBytes ("<?pi x?>"); } },
        RejectedCase { "DeclarationAfterAComment",
                       [] { return stateBlock (kValidText.replace ("<?xml", "<!-- first --><?xml")); } },
        RejectedCase { "DocumentTypeAfterAComment",
                       [] { return stateBlock (kValidText.replace ("?> ", "?><!-- c --><!DOCTYPE PARAMETERS>")); } },
        // Comments, CDATA sections and processing instructions where neither XML nor the
        // framework's reader takes them, or cut short.
        RejectedCase { "CommentInsideAStartTag", [] { return withContent ("<x <!-- c --> a=\"1\"/>"); } },
        RejectedCase { "CommentInAValue", [] { return withRootValue ("<!-- c -->"); } },
        RejectedCase { "CommentNotClosed", [] { return withContent ("<!-- a comment "); } },
        RejectedCase { "ControlCharacterInAComment", [] { return withContent ("<!-- \x01 -->"); } },
        RejectedCase { "StrayByteInAComment", [] { return withTrailingBytes ("<!-- \xB6 -->"); } },
        RejectedCase { "CdataSectionNotClosed", [] { return withContent ("<![CDATA[text]]"); } },
        RejectedCase { "CdataSectionBeforeTheRoot", [] { return stateBlock (kValidText.replace ("?> ", "?><![CDATA[x]]>")); } },
        RejectedCase { "CdataSectionAfterTheRoot", [] { return withTrailingBytes ("<![CDATA[x]]>"); } },
        RejectedCase { "CdataSectionInAValue", [] { return withRootValue ("<![CDATA[x]]>"); } },
        RejectedCase { "ZeroByteInACdataSection", [] { return withContent (std::string ("<![CDATA[\0]]>", 13)); } },
        // The framework makes a node of each CDATA section: with the valid text's four
        // elements, 1,021 make one too many.
        RejectedCase { "ThousandAndTwentyOneCdataSections", [] { return withContent (repeated ("<![CDATA[x]]>", 1021)); } },
        RejectedCase { "SecondDeclaration", [] { return stateBlock (kValidText.replace ("?> ", "?><?xml version=\"1.0\"?>")); } },
        RejectedCase { "DeclarationInCapitals", [] { return stateBlock (kValidText.replace ("<?xml", "<?XML")); } },
        RejectedCase { "DeclarationWithAReference", [] { return stateBlock (kValidText.replace ("\"1.0\"", "\"1&amp;0\"")); } },
        RejectedCase { "DeclarationNotClosed", [] { return stateBlock ("<?xml version=\"1.0\" <PARAMETERS/>"); } },
        // The framework's parser reads past the end of the text on these.
        RejectedCase { "CharacterReferenceCutAtTheEndOfTheText", [] { return stateBlock ("<A>&#x"); } },
        RejectedCase { "CharacterReferenceCutAtTheEndInTheRoot", [] { return stateBlock ("<PARAMETERS>&#x"); } },
        // Each reference form cut short.
        RejectedCase { "AmpersandAlone", [] { return withRootValue ("a & b"); } },
        RejectedCase { "EntityWithoutSemicolon", [] { return withRootValue ("&amp"); } },
        RejectedCase { "DecimalReferenceWithoutSemicolon", [] { return withRootValue ("&#65"); } },
        RejectedCase { "HexReferenceWithoutSemicolon", [] { return withRootValue ("&#x41"); } },
        RejectedCase { "HexReferenceWithoutDigits", [] { return withRootValue ("&#x;"); } },
        RejectedCase { "DecimalReferenceWithoutDigits", [] { return withRootValue ("&#;"); } },
        RejectedCase { "EntityCutInText", [] { return withContent ("&lt"); } },
        RejectedCase { "UndeclaredEntity", [] { return withRootValue ("&nbsp;"); } },
        RejectedCase { "HexReferenceWithACapitalX", [] { return withRootValue ("&#X41;"); } },
        RejectedCase { "HexDigitInADecimalReference", [] { return withRootValue ("&#6a;"); } },
        RejectedCase { "ReferenceToZero", [] { return withRootValue ("&#0;"); } },
        RejectedCase { "ReferenceToAControlCharacter", [] { return withRootValue ("&#x1;"); } },
        RejectedCase { "ReferenceToASurrogate", [] { return withRootValue ("&#xD800;"); } },
        RejectedCase { "ReferenceToFFFE", [] { return withRootValue ("&#xFFFE;"); } },
        RejectedCase { "ReferenceAboveTheLastCodePoint", [] { return withRootValue ("&#x110000;"); } },
        RejectedCase { "ReferenceFarAboveTheLastCodePoint", [] { return withRootValue ("&#99999999999;"); } },
        // More digits than the framework's reader takes before the ";".
        RejectedCase { "HexReferenceOfNineDigits", [] { return withRootValue ("&#x000000041;"); } },
        RejectedCase { "DecimalReferenceOfThirteenDigits", [] { return withRootValue ("&#0000000000065;"); } },
        // The framework's parser appends each reference to the value by copying the whole value:
        // 640,000 in one value, 3.2 MB, took seconds through the processor and much longer
        // through the CLAP layer.
        RejectedCase { "SixHundredFortyThousandReferencesInOneValue", [] { return withRootValue (repeated ("&amp;", 640000)); } },
        // Three hundred in a value are taken (below); sixty-four such values cost the parser more
        // than a few passes over their text.
        RejectedCase { "SixtyFourValuesOfThreeHundredReferences",
                       [] { return stateBlock (document (rootWithValues (64, repeated ("&amp;", 300)))); } },
        RejectedCase { "ControlCharacterInAValue", [] { return withRootValue ("a\x01" "b"); } },
        RejectedCase { "ControlCharacterInText", [] { return withContent ("\x1b"); } },
        RejectedCase { "CharacterFFFFInAValue", [] { return withRootValue ("\xEF\xBF\xBF"); } },
        RejectedCase { "LessThanInAValue", [] { return withRootValue ("a<b"); } },
        RejectedCase { "GreaterThanInText", [] { return withContent ("a>b"); } },
        // 50,000 attributes took the restore seconds; a saved element has at most four.
        RejectedCase { "FiftyThousandAttributes", [] { return stateBlock (document (rootWithAttributes (50000))); } },
        RejectedCase { "SixtyFiveAttributes", [] { return stateBlock (document (rootWithAttributes (65))); } },
        RejectedCase { "ThousandAndTwentyFiveElements",
                       [] { return stateBlock (document ("<PARAMETERS>" + juce::String (repeated ("<x/>", 1024)) + "</PARAMETERS>")); } },
        // Within the limits, but saved again with the selection, a node list and the parameters
        // added they would no longer be.
        RejectedCase { "SixtyFourRootAttributesWithoutTheSelection",
                       [] { return stateBlock (document (rootWithAttributes (64).replace ("selectedNode=\"1\"", "a0=\"0\""))); } },
        RejectedCase { "ParameterElementOfSixtyFourAttributesWithoutAValue",
                       [] { return stateBlock (document (rootWithAttributes (64).replace (" value=\"0.1\"", " a63=\"63\""))); } },
        RejectedCase { "SavedAsThousandAndTwentyFiveElements", [] { return stateBlock (document (rootWithElements (1009))); } },
        RejectedCase { "AttributesWithoutSpaceBetween", [] { return withContent ("<x a=\"1\"b=\"2\"/>"); } },
        RejectedCase { "UnquotedAttribute", [] { return withContent ("<x a=1/>"); } },
        RejectedCase { "AttributeWithoutValue", [] { return withContent ("<x a/>"); } },
        RejectedCase { "NameStartingWithADigit", [] { return withContent ("<1x/>"); } },
        RejectedCase { "NonAsciiName", [] { return withContent ("<x\xC3\xA9/>"); } },
        RejectedCase { "SpaceAfterTheLessThan", [] { return withContent ("< x/>"); } },
        RejectedCase { "EndTagOfAnotherElement", [] { return withContent ("<x></y>"); } },
        RejectedCase { "EndTagWithoutStartTag", [] { return withContent ("</x>"); } },
        RejectedCase { "TextAfterTheRoot", [] { return withTrailingBytes ("x"); } },
        RejectedCase { "ElementAfterTheRoot", [] { return withTrailingBytes ("<PARAMETERS/>"); } },
        RejectedCase { "TextBeforeTheRoot", [] { return stateBlock ("x<PARAMETERS/>"); } },
        // Cut before its root has ended, a block changes nothing: the framework's reader would
        // give the root as far as it came, and the restore would clear everything else.
        RejectedCase { "CutInsideTheRootStartTag",
                       [] { return stateBlock (document ("<PARAMETERS selectedNode=\"2\"")); } },
        RejectedCase { "CutInsideAChild", [] { return stateBlock (kValidText.upToLastOccurrenceOf ("<Node ", false, false)); } },
        RejectedCase { "CutInsideTheRootEndTag", [] { return stateBlock (kValidText.dropLastCharacters (1)); } },
        RejectedCase { "StatedLengthCutsInsideTheRoot",
                       [] { return stateBlock (kValidText, kValidText.getNumBytesAsUTF8() - 20); } },
        RejectedCase { "ZeroByteInsideTheRoot", [] { return withContent (std::string ("\0", 1)); } },
        // One size limit for every loader.
        RejectedCase { "OneByteBeyondTheLargestBlock", [] { return validBlockOfSize (kLargestBlock + 1); } }),
    NamedCase());

// With their sequences whole, the same blocks are accepted: the rows above fail on their
// bytes alone.
TEST (SavedStateUtf8Check, WholeSequencesInTheSamePlacesAreAccepted)
{
    Processor processor;
    // The same value as the gain rows above, with a whole sequence after the 1: the block is
    // accepted, and the number reads from its leading digit as 1.
    restore (processor, withGainText ("1\xE2\x82\xAC"));
    EXPECT_FLOAT_EQ (parameterValue (processor, "globalGainDb"), 1.0f);

    // mix is moved off 0.1 first, so the check below shows that the restore happened.
    setParameter (processor, "mix", 0.7f);
    // The same whole sequence, placed as text inside the root by withContent.
    restore (processor, withContent ("\xE2\x82\xAC"));
    EXPECT_FLOAT_EQ (parameterValue (processor, "mix"), 0.1f);
}

// The text ends at its first zero byte, as it always has: what follows is neither read nor
// checked.
TEST_F (SavedStateTest, TextEndsAtItsFirstZeroByte)
{
    // Seven bytes after the root: a zero, a stray byte, then "<junk". The stated length covers all
    // seven, so only the zero ends the text, and the bytes after it, which other rows refuse, go
    // unread.
    const auto block = withTrailingBytes (std::string ("\0\xF1<junk", 7), kValidText.getNumBytesAsUTF8() + 7);
    restore (processor, block);
    EXPECT_FLOAT_EQ (parameterValue (processor, "mix"), 0.1f);
    // The valid text's single node in slot 0 replaces the fixture's slots 1 and 2.
    expectOnlyActive (processor, { 0 });
}

TEST_F (SavedStateTest, NoDataChangesNothing)
{
    const auto before = ProcessorSnapshot::of (processor);
    // A null pointer with a nonzero size must be refused before anything is read.
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (ProcessorSnapshot::of (processor) == before);
}

//==============================================================================
namespace
{
struct AcceptedCase
{
    const char* name;
    juce::String root;
    std::function<void (Processor&)> check;
    // Left empty, the header states the text's own length; a larger value checks that a length
    // past the data is cut to what is there.
    std::optional<std::int32_t> statedLength = std::nullopt;
    // false builds the block without its final zero byte.
    bool trailingZero = true;
};

void PrintTo (const AcceptedCase& c, std::ostream* os) { *os << c.name; }

// Accepted rows also start from the far state, so every field a row checks must be overwritten by
// the block to pass.
class SavedStateAccepted : public SavedStateTest, public ::testing::WithParamInterface<AcceptedCase> {};

// A hand-edited preset's state without its notes.
const juce::String kPlainRoot = "<PARAMETERS selectedNode=\"1\"><PARAM id=\"mix\" value=\"0.25\"/><PARAM id=\"noise\" value=\"0.5\"/>"
                                "<Nodes><Node index=\"1\" frequencyHz=\"500\" gainDb=\"2\"/><Node index=\"4\" frequencyHz=\"900\"/>"
                                "</Nodes></PARAMETERS>";

// The restore of the plain state into the fixture's processor, in every value and in every
// byte saved afterwards.
void expectTheRestoreOfThePlainState (Processor& processor)
{
    // The reference is built the same way as the fixture's processor, from the far state, so the
    // two differ only in the block each one read.
    Processor plain;
    moveFarFromNew (plain);
    restore (plain, stateBlock (document (kPlainRoot)));
    // Guards the reference itself: if kPlainRoot were read wrongly, the comparisons below would
    // compare two wrong states.
    ASSERT_EQ (plain.countActiveNodes(), 2);

    EXPECT_TRUE (ProcessorSnapshot::of (processor) == ProcessorSnapshot::of (plain));
    // Byte equality of the next save shows that comments, CDATA sections and processing
    // instructions leave no trace in what is written.
    EXPECT_EQ (savedState (processor), savedState (plain));
}
} // namespace

TEST_P (SavedStateAccepted, RestoresWhatTheBlockHolds)
{
    const auto& c = GetParam();
    const auto text = document (c.root);
    // The magic is the valid one; only the stated length and the trailing zero vary by row.
    restore (processor, stateBlock (text, c.statedLength, 0x21324356u, c.trailingZero));
    c.check (processor);

    // Whatever was read, the next block written holds exactly one node list and reads back
    // into the same state.
    const auto xml = savedXml (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // A block with no node list, or with two, must still lead to exactly one in the next save.
    EXPECT_EQ (countChildren (*xml, "Nodes"), 1);

    Processor again;
    // Reading the written block into a new processor must give the same snapshot, so whatever an
    // accepted text held is written in a form that reads back.
    restore (again, savedState (processor));
    EXPECT_TRUE (ProcessorSnapshot::of (again) == ProcessorSnapshot::of (processor));
}

INSTANTIATE_TEST_SUITE_P (
    Blocks, SavedStateAccepted,
    ::testing::Values (
        AcceptedCase { "LowerCaseRootTag",
                       "<parameters selectedNode=\"1\"><PARAM id=\"mix\" value=\"0.25\"/>"
                       "<Nodes><Node index=\"1\" frequencyHz=\"500\" gainDb=\"2\"/></Nodes></parameters>",
                       [] (Processor& p)
                       {
                           // The root tag's case is ignored, and mix comes from the PARAM under
                           // the lower-case root.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.25f);
                           expectOnlyActive (p, { 1 });
                           expectNode (p, 1, 500.0f, 2.0f);
                           EXPECT_EQ (selectionOf (p), 1);
                       } },
        AcceptedCase { "NoNodeListEmptiesTheTable",
                       "<PARAMETERS selectedNode=\"1\"><PARAM id=\"mix\" value=\"0.5\"/></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // With no node list every slot is cleared and the selection reads as
                           // none, though the block names slot 1. Compare
                           // SelectionOfAnInactiveSlotIsKept, where a list is present.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.5f);
                           expectOnlyActive (p, {});
                           EXPECT_EQ (selectionOf (p), -1);
                       } },
        AcceptedCase { "BadIndexesAreSkipped",
                       "<PARAMETERS selectedNode=\"4\"><Nodes>"
                       "<Node index=\"32\" frequencyHz=\"100\"/><Node index=\"-1\" frequencyHz=\"100\"/>"
                       "<Node frequencyHz=\"100\"/><Node index=\"4\" frequencyHz=\"900\" gainDb=\"3\"/>"
                       "</Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // Index 32, index -1 and a missing index are skipped, and slot 4 alone
                           // is taken; 32 is one past the last slot that the 32-node row fills.
                           expectOnlyActive (p, { 4 });
                           expectNode (p, 4, 900.0f, 3.0f);
                       } },
        AcceptedCase { "MissingAttributesTakeDefaults",
                       "<PARAMETERS><Nodes><Node index=\"2\" gainDb=\"5\"/><Node index=\"6\" frequencyHz=\"1234.5\"/>"
                       "<Node index=\"9\"/></Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // A node needs only its index to be active. Each attribute it lacks
                           // takes the reset value: 440 Hz, 0 dB.
                           expectOnlyActive (p, { 2, 6, 9 });
                           expectNode (p, 2, 440.0f, 5.0f);
                           expectNode (p, 6, 1234.5f, 0.0f);
                           expectNode (p, 9, 440.0f, 0.0f);
                           // No selectedNode attribute reads as no selection.
                           EXPECT_EQ (selectionOf (p), -1);
                       } },
        AcceptedCase { "ExtremeValuesAreLimited",
                       "<PARAMETERS><Nodes>"
                       "<Node index=\"0\" frequencyHz=\"30000\" gainDb=\"100\"/>"
                       "<Node index=\"1\" frequencyHz=\"5\" gainDb=\"-100\"/>"
                       "<Node index=\"2\" frequencyHz=\"-300\" gainDb=\"24.5\"/>"
                       "<Node index=\"3\" frequencyHz=\"1e300\" gainDb=\"-1e300\"/>"
                       "<Node index=\"4\" frequencyHz=\"-1e300\" gainDb=\"1e300\"/>"
                       "<Node index=\"5\" frequencyHz=\"loud\" gainDb=\"quiet\"/>"
                       "</Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // At the default rate, frequency is held to 18..20,286 Hz and gain to
                           // -24..24 dB: 30000 becomes 20286, 100 becomes 24, and 24.5 becomes 24.
                           expectNode (p, 0, 20286.0f, 24.0f);
                           expectNode (p, 1, 18.0f, -24.0f);
                           // -300 is below the range and becomes 18; its absolute value is not
                           // taken.
                           expectNode (p, 2, 18.0f, 24.0f);
                           expectNode (p, 3, 20286.0f, -24.0f);
                           expectNode (p, 4, 18.0f, 24.0f);
                           // Text that is no number reads as 0.
                           expectNode (p, 5, 18.0f, 0.0f);
                       } },
        // Infinity is a number out of range, limited like any other; NaN counts as missing.
        AcceptedCase { "InfiniteNodeValuesAreLimitedNaNCountsAsMissing",
                       "<PARAMETERS><Nodes>"
                       "<Node index=\"0\" frequencyHz=\"nan\" gainDb=\"nan\"/>"
                       "<Node index=\"1\" frequencyHz=\"inf\" gainDb=\"inf\"/>"
                       "<Node index=\"2\" frequencyHz=\"-inf\" gainDb=\"-inf\"/>"
                       "<Node index=\"3\" frequencyHz=\"NaN\" gainDb=\"-NAN\"/>"
                       "<Node index=\"4\" frequencyHz=\"1e999\" gainDb=\"-1e999\"/>"
                       "<Node index=\"5\" frequencyHz=\"1e-400\" gainDb=\"-1e-400\"/>"
                       "</Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // nan, NaN and -NAN all count as missing, whatever their case or sign,
                           // and take 440 Hz and 0 dB.
                           expectNode (p, 0, 440.0f, 0.0f);
                           // inf, and 1e999 past the double range, go to the top of each range;
                           // -inf goes to the bottom.
                           expectNode (p, 1, 20286.0f, 24.0f);
                           expectNode (p, 2, 18.0f, -24.0f);
                           expectNode (p, 3, 440.0f, 0.0f);
                           expectNode (p, 4, 20286.0f, -24.0f);
                           // Underflow is zero.
                           expectNode (p, 5, 18.0f, 0.0f);
                       } },
        AcceptedCase { "InfiniteParameterValuesAreLimitedNaNTakesTheDefault",
                       "<PARAMETERS><PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"steepness\" value=\"-NaN\"/>"
                       "<PARAM id=\"globalGainDb\" value=\"inf\"/><PARAM id=\"noise\" value=\"1e400\"/>"
                       "<PARAM id=\"freqOffsetSemitones\" value=\"-inf\"/><PARAM id=\"resonance\" value=\"1e999\"/>"
                       "<PARAM id=\"freqSpread\" value=\"-1e300\"/><PARAM id=\"stereoSpreadCents\" value=\"1e-400\"/>"
                       "<PARAM id=\"bypass\" value=\"inf\"/><PARAM id=\"rootNote\" value=\"1e400\"/>"
                       "<PARAM id=\"mode\" value=\"-inf\"/><PARAM id=\"centerTarget\" value=\"nan\"/></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // NaN takes each parameter's default: 1 for mix, 0.55 for steepness, 1
                           // for centerTarget.
                           EXPECT_EQ (parameterValue (p, "mix"), 1.0f);
                           EXPECT_EQ (parameterValue (p, "steepness"), 0.55f);
                           // inf goes to the top of the range, 48 dB for globalGainDb; -inf goes
                           // to the bottom, -48 for freqOffsetSemitones.
                           EXPECT_EQ (parameterValue (p, "globalGainDb"), 48.0f);
                           EXPECT_EQ (parameterValue (p, "noise"), 1.0f);
                           EXPECT_EQ (parameterValue (p, "freqOffsetSemitones"), -48.0f);
                           EXPECT_EQ (parameterValue (p, "resonance"), 1.0f);
                           // Beyond the float range is beyond every range.
                           EXPECT_EQ (parameterValue (p, "freqSpread"), -1.0f);
                           // 1e-400 underflows to zero, which lies inside the range.
                           EXPECT_EQ (parameterValue (p, "stereoSpreadCents"), 0.0f);
                           // Switch and choice parameters are limited the same way: bypass to 1,
                           // rootNote to 11, mode to 0.
                           EXPECT_EQ (parameterValue (p, "bypass"), 1.0f);
                           EXPECT_EQ (parameterValue (p, "rootNote"), 11.0f);
                           EXPECT_EQ (parameterValue (p, "mode"), 0.0f);
                           EXPECT_EQ (parameterValue (p, "centerTarget"), 1.0f);
                       } },
        AcceptedCase { "LaterDuplicateIndexWins",
                       "<PARAMETERS><Nodes><Node index=\"7\" frequencyHz=\"100\" gainDb=\"1\"/>"
                       "<Node index=\"7\" frequencyHz=\"200\" gainDb=\"2\"/></Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // Both nodes name slot 7; the second one's values are kept.
                           expectOnlyActive (p, { 7 });
                           expectNode (p, 7, 200.0f, 2.0f);
                       } },
        AcceptedCase { "SelectionAboveRangeBecomesNone",
                       "<PARAMETERS selectedNode=\"40\"><Nodes><Node index=\"0\"/></Nodes></PARAMETERS>",
                       [] (Processor& p) { EXPECT_EQ (selectionOf (p), -1); } },
        AcceptedCase { "SelectionBelowRangeBecomesNone",
                       "<PARAMETERS selectedNode=\"-7\"><Nodes><Node index=\"0\"/></Nodes></PARAMETERS>",
                       [] (Processor& p) { EXPECT_EQ (selectionOf (p), -1); } },
        AcceptedCase { "SelectionOfAnInactiveSlotIsKept",
                       "<PARAMETERS selectedNode=\"9\"><Nodes><Node index=\"0\"/></Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // A selection within range is kept whether or not its slot ends up
                           // active.
                           EXPECT_EQ (selectionOf (p), 9);
                           expectOnlyActive (p, { 0 });
                       } },
        AcceptedCase { "TwoNodeListsOnlyTheFirstCounts",
                       "<PARAMETERS selectedNode=\"1\"><Nodes><Node index=\"1\" frequencyHz=\"500\"/></Nodes>"
                       "<Nodes><Node index=\"5\" frequencyHz=\"800\"/></Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // Only the first list is read: slot 5 from the second stays inactive,
                           // and slot 1 gets 0 dB because it has no gainDb.
                           expectOnlyActive (p, { 1 });
                           expectNode (p, 1, 500.0f, 0.0f);
                           // Nothing of the second list stays behind in the parameter tree.
                           EXPECT_FALSE (p.parameters.state.getChildWithName ("Nodes").isValid());
                           // Saving and reading again would bring slot 5 back if the second list
                           // had been kept anywhere in the state.
                           Processor again;
                           restore (again, savedState (p));
                           expectOnlyActive (again, { 1 });
                       } },
        AcceptedCase { "TagsOfTheNodeListIgnoreCase",
                       "<PARAMETERS><nodes><Knot index=\"3\"/><node index=\"2\" frequencyHz=\"640\"/>"
                       "<NODE index=\"4\" frequencyHz=\"320\"/></nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // The Knot element is skipped and node and NODE are read; slot 4 is
                           // checked for being active only.
                           expectOnlyActive (p, { 2, 4 });
                           expectNode (p, 2, 640.0f, 0.0f);
                       } },
        AcceptedCase { "StrayTextIsIgnored",
                       "<PARAMETERS>text<PARAM id=\"mix\" value=\"0.5\"/>more<Nodes>x<Node index=\"3\"/></Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // Text between elements, in the root and in the node list, is skipped.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.5f);
                           expectOnlyActive (p, { 3 });
                       } },
        AcceptedCase { "RepeatedAttributesCountOnce",
                       "<PARAMETERS selectedNode=\"2\" selectedNode=\"5\"><PARAM id=\"mix\" value=\"0.25\" value=\"0.75\"/>"
                       "<Nodes><Node index=\"2\" index=\"3\" frequencyHz=\"100\" frequencyHz=\"200\"/></Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // Where an attribute repeats, the first occurrence is read: mix 0.25,
                           // index 2, 100 Hz, selection 2.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.25f);
                           expectOnlyActive (p, { 2 });
                           expectNode (p, 2, 100.0f, 0.0f);
                           EXPECT_EQ (selectionOf (p), 2);
                       } },
        AcceptedCase { "MultiByteTextIsAccepted",
                       juce::String (juce::CharPointer_UTF8 ("<PARAMETERS note=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\">"
                                                             "<PARAM id=\"mix\" value=\"0.25\"/></PARAMETERS>")),
                       [] (Processor& p) { EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.25f); } },
        // The framework's readers overflow an int on these texts; they saturate instead.
        AcceptedCase { "LongExponentsSaturate",
                       "<PARAMETERS><PARAM id=\"mix\" value=\"1e9999999999\"/><PARAM id=\"noise\" value=\"2e-9999999999\"/>"
                       "<PARAM id=\"steepness\" value=\"-7e99999999999999999999\"/>"
                       "<PARAM id=\"freqSpread\" value=\"0.5e+0000000000001\"/><Nodes>"
                       "<Node index=\"0\" frequencyHz=\"1e9999999999\" gainDb=\"-1e9999999999\"/>"
                       "<Node index=\"1\" frequencyHz=\"2e-9999999999\" gainDb=\"-2e-9999999999\"/>"
                       "<Node index=\"2\" frequencyHz=\"0e9999999999\" gainDb=\"0.000001e2147483648\"/>"
                       "</Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // Infinite: the end of the range; zero: zero.
                           EXPECT_EQ (parameterValue (p, "mix"), 1.0f);
                           // 2e-9999999999 is zero, the bottom of noise's range.
                           EXPECT_EQ (parameterValue (p, "noise"), 0.0f);
                           // -7e99999999999999999999 is minus infinity, so it goes to the bottom
                           // of steepness's range, 0.
                           EXPECT_EQ (parameterValue (p, "steepness"), 0.0f);
                           // Leading zeros of an exponent count for nothing: 5, limited to 1.
                           EXPECT_EQ (parameterValue (p, "freqSpread"), 1.0f);
                           // Slot 0 gets plus and minus infinity: 20,286 Hz and -24 dB.
                           expectNode (p, 0, 20286.0f, -24.0f);
                           // Slot 1's values underflow to zero: 0 Hz is limited to 18, and gain is
                           // 0 dB.
                           expectNode (p, 1, 18.0f, 0.0f);
                           // 0e9999999999 is zero, limited to 18 Hz; 0.000001e2147483648 is
                           // infinite, limited to 24 dB.
                           expectNode (p, 2, 18.0f, 24.0f);
                       } },
        AcceptedCase { "IntegersBeyondTheIntRangeAreOutOfRange",
                       "<PARAMETERS selectedNode=\"-2147483648\"><Nodes>"
                       "<Node index=\"4294967296\" frequencyHz=\"100\"/><Node index=\"-2147483648\" frequencyHz=\"100\"/>"
                       "<Node index=\"99999999999999999999\" frequencyHz=\"100\"/>"
                       "<Node index=\"0000000000000000000003\" frequencyHz=\"300\"/>"
                       "</Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // 4294967296 and the 20-digit index are skipped rather than wrapped
                           // into range, and -2147483648 is negative; leading zeros still give
                           // slot 3.
                           expectOnlyActive (p, { 3 });
                           // -2147483648 as a selection reads as none.
                           EXPECT_EQ (selectionOf (p), -1);
                       } },
        AcceptedCase { "SelectionBeyondTheIntRangeBecomesNone",
                       "<PARAMETERS selectedNode=\"4294967298\"><Nodes><Node index=\"2\"/></Nodes></PARAMETERS>",
                       [] (Processor& p) { EXPECT_EQ (selectionOf (p), -1); } },
        // Texts the framework reads without fault keep reading as they always have.
        AcceptedCase { "OtherNumberTextsReadAsTheFrameworkReadsThem",
                       "<PARAMETERS selectedNode=\" 5x\"><PARAM id=\"globalGainDb\" value=\"12abc\"/>"
                       "<PARAM id=\"mix\" value=\"+0.5\"/><PARAM id=\"noise\" value=\"abc\"/>"
                       "<PARAM id=\"stereoSpreadCents\" value=\" 1e1\"/><PARAM id=\"freqOffsetSemitones\" value=\"3e\"/><Nodes>"
                       "<Node index=\"+5\" frequencyHz=\"12abc\" gainDb=\"+5\"/><Node index=\" 6x\" frequencyHz=\"1e3\" gainDb=\"0x10\"/>"
                       "<Node index=\"7.9\" frequencyHz=\".5e4\" gainDb=\"1e9999\"/>"
                       // The framework reads a zero with a large exponent as infinite: limited.
                       "<Node index=\"9\" frequencyHz=\"0e99999\" gainDb=\"-1e999999999\"/>"
                       "</Nodes></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // Numbers are read from their leading text, after blanks and a sign:
                           // 12abc is 12, +0.5 is 0.5, abc is 0, " 1e1" is 10, and 3e is 3.
                           EXPECT_EQ (parameterValue (p, "globalGainDb"), 12.0f);
                           EXPECT_EQ (parameterValue (p, "mix"), 0.5f);
                           EXPECT_EQ (parameterValue (p, "noise"), 0.0f);
                           EXPECT_EQ (parameterValue (p, "stereoSpreadCents"), 10.0f);
                           EXPECT_EQ (parameterValue (p, "freqOffsetSemitones"), 3.0f);
                           // An integer from its leading digits, after blanks and a sign.
                           expectOnlyActive (p, { 5, 6, 7, 9 });
                           // Index +5 is slot 5; 12abc Hz is 12, limited to 18; gain +5 is 5.
                           expectNode (p, 5, 18.0f, 5.0f);
                           // " 6x" is slot 6 and 1e3 is 1000 Hz; gain 0x10 reads as 0, so
                           // hexadecimal is not taken.
                           expectNode (p, 6, 1000.0f, 0.0f);
                           // Index 7.9 is slot 7, .5e4 is 5000 Hz, and 1e9999 is limited to 24 dB.
                           expectNode (p, 7, 5000.0f, 24.0f);
                           expectNode (p, 9, 20286.0f, -24.0f);
                           // " 5x" as the selection reads as 5.
                           EXPECT_EQ (selectionOf (p), 5);
                       } },
        // The shape's own limits, reached.
        AcceptedCase { "SixteenLevels", nestedRoot (16), [] (Processor& p) { EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.1f); } },
        AcceptedCase { "SixtyFourAttributes", rootWithAttributes (64),
                       [] (Processor& p)
                       {
                           // With 64 attributes on each element, mix is read and the unknown root
                           // attribute a63 is kept in the parameter state.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.1f);
                           EXPECT_EQ (p.parameters.state.getProperty ("a63").toString(), "63");
                           EXPECT_EQ (selectionOf (p), 1);
                       } },
        // With the 16 parameters it leaves out, saved again as 1024 elements.
        AcceptedCase { "SavedAsThousandAndTwentyFourElements", rootWithElements (1008),
                       [] (Processor& p)
                       {
                           // All 32 nodes are read, slots 0 to 31.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.1f);
                           EXPECT_EQ (p.countActiveNodes(), 32);
                       } },
        AcceptedCase { "EveryReferenceFormWhole",
                       "<PARAMETERS note=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x41;&#x10FFFF;&#0000066;&#x00000043;\" selectedNode=\"&#49;\">"
                       "<PARAM id=\"m&#x69;x\" value=\"&#48;.&#x32;5\"/><Nodes>"
                       "<Node index=\"&#49;\" frequencyHz=\"&#x35;00\" gainDb=\"-&#50;\"/></Nodes>&amp;&#9;&#xA;&#xd;</PARAMETERS>",
                       [] (Processor& p)
                       {
                           // References are decoded in every value: selectedNode &#49; is 1,
                           // m&#x69;x is mix, &#48;.&#x32;5 is 0.25, &#x35;00 is 500, and -&#50;
                           // is -2.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.25f);
                           expectOnlyActive (p, { 1 });
                           expectNode (p, 1, 500.0f, -2.0f);
                           EXPECT_EQ (selectionOf (p), 1);
                           // Leading zeros in the decimal and hexadecimal references are taken;
                           // the text after the node list, references included, does not show in
                           // any value checked.
                           EXPECT_EQ (p.parameters.state.getProperty ("note").toString(),
                                      juce::String (juce::CharPointer_UTF8 ("&<>\"'AA\xF4\x8F\xBF\xBF" "BC")));
                       } },
        // Notes a person adds by hand: the framework's reader skips them, and the state saved
        // again is the plain one.
        AcceptedCase { "CommentsBeforeAndAfterTheRoot",
                       "<!-- Bass preset, tuned by hand -->\n" + kPlainRoot + "\n<!-- end -->\n", expectTheRestoreOfThePlainState },
        AcceptedCase { "CommentsInsideTheRoot",
                       "<PARAMETERS selectedNode=\"1\"><!-- quieter --><PARAM id=\"mix\" value=\"0.25\"/>\n"
                       "<!-- was: <PARAM id=\"noise\" value=\"0.9\"/> & -- more -- --><PARAM id=\"noise\" value=\"0.5\"/>"
                       "<Nodes>\n  <!-- low -->\n  <Node index=\"1\" frequencyHz=\"500\" gainDb=\"2\"/>te<!-- x -->xt"
                       "<Node index=\"4\" frequencyHz=\"900\"/><!----></Nodes></PARAMETERS>",
                       expectTheRestoreOfThePlainState },
        // As the framework reads it, the comment's end is looked for after its opening: all of
        // this is one comment, and the element in it is not read.
        AcceptedCase { "CommentWhoseOpeningLooksClosed",
                       kPlainRoot.replace ("<Nodes>", "<!--><PARAM id=\"mix\" value=\"0.9\"/>--><Nodes>"),
                       expectTheRestoreOfThePlainState },
        AcceptedCase { "CdataSections",
                       "<PARAMETERS selectedNode=\"1\"><![CDATA[<PARAM id=\"mix\" value=\"0.9\"/> & <]]>"
                       "<PARAM id=\"mix\" value=\"0.25\"><![CDATA[]]></PARAM><PARAM id=\"noise\" value=\"0.5\"/><Nodes>"
                       "<![CDATA[<Node index=\"7\"/>]]]]><Node index=\"1\" frequencyHz=\"500\" gainDb=\"2\"/>"
                       "<Node index=\"4\" frequencyHz=\"900\"/></Nodes><![CDATA[\xE2\x82\xAC]]></PARAMETERS>",
                       expectTheRestoreOfThePlainState },
        AcceptedCase { "ProcessingInstructionsBeforeTheRoot",
                       "<?editor saved by hand?>\n<?stamp?><!-- c --><?x-y  a=\"?\" ?>" + kPlainRoot, expectTheRestoreOfThePlainState },
        AcceptedCase { "ThreeHundredReferencesInOneValue",
                       "<PARAMETERS note=\"" + juce::String (repeated ("&amp;", 300)) + "\"><PARAM id=\"mix\" value=\"0.25\"/></PARAMETERS>",
                       [] (Processor& p)
                       {
                           // At 300 references in one value, every reference becomes its
                           // character, so the note holds 300 ampersands.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.25f);
                           EXPECT_EQ (p.parameters.state.getProperty ("note").toString(), juce::String::repeatedString ("&", 300));
                       } },
        AcceptedCase { "WhiteSpaceWhereverItMayBe",
                       "\r\n <PARAMETERS \t selectedNode = '1' >\r\n<PARAM id='mix' value='0.75' />\n"
                       "<Nodes ><Node index = \"1\"\tgainDb=\"3\"/></Nodes\n></PARAMETERS >\n\t ",
                       [] (Processor& p)
                       {
                           // Single quotes, tabs, and blanks around = and before > are all read;
                           // the node has no frequency, so it is 440 Hz.
                           EXPECT_FLOAT_EQ (parameterValue (p, "mix"), 0.75f);
                           expectOnlyActive (p, { 1 });
                           expectNode (p, 1, 440.0f, 3.0f);
                           EXPECT_EQ (selectionOf (p), 1);
                       } },
        AcceptedCase { "StatedLengthBeyondTheDataIsCut",
                       "<PARAMETERS><Nodes><Node index=\"8\"/></Nodes></PARAMETERS>",
                       [] (Processor& p) { expectOnlyActive (p, { 8 }); }, 100000 },
        AcceptedCase { "NoTrailingZero",
                       "<PARAMETERS><Nodes><Node index=\"8\"/></Nodes></PARAMETERS>",
                       [] (Processor& p) { expectOnlyActive (p, { 8 }); }, std::nullopt, false }),
    NamedCase());

// Cut at every length, a saved block changes nothing until its root has ended: only the
// trailing zero byte may be missing.
TEST_F (SavedStateTest, ABlockCutBeforeItsRootEndsChangesNothing)
{
    // The source holds one node at 700 Hz and 2 dB with mix 0.3, so its state differs from the
    // fixture's, as the assertion below makes sure.
    Processor source;
    source.addNode (700.0f, 2.0f);
    setParameter (source, "mix", 0.3f);
    const auto block = savedState (source);
    const auto sourceState = ProcessorSnapshot::of (source);
    const auto original = savedState (processor);
    const auto before = ProcessorSnapshot::of (processor);
    ASSERT_FALSE (sourceState == before);

    // Tries every prefix, from empty to one byte short. Only the last prefix, which lacks just the
    // trailing zero, may restore the source; every shorter one must leave the fixture's state.
    for (size_t size = 0; size < block.getSize(); ++size)
    {
        auto cut = block;
        cut.setSize (size);
        restore (processor, cut);

        // The full block less one byte ends exactly after the root's end tag.
        const auto rootEnded = size == block.getSize() - 1;
        ASSERT_TRUE (ProcessorSnapshot::of (processor) == (rootEnded ? sourceState : before)) << "cut to " << size << " bytes";
        restore (processor, original);
    }
}

TEST_F (SavedStateTest, ABlockOfTheLargestSizeIsRead)
{
    // A block of exactly 16,777,216 bytes, valid text plus padding, is read in full.
    const auto block = validBlockOfSize (kLargestBlock);
    ASSERT_EQ (block.getSize(), kLargestBlock);
    restore (processor, block);
    EXPECT_FLOAT_EQ (parameterValue (processor, "mix"), 0.1f);
    expectOnlyActive (processor, { 0 });
}

// A host that restores the state it just saved between every two blocks hears exactly what
// it heard without restoring: a restore leaves the filter states as they were.
TEST (SavedState, RestoringTheSameStateWhilePlayingChangesNothingHeard)
{
    Processor restored, undisturbed;

    // Both processors get the same settings and nodes and are prepared alike, so they start equal.
    for (auto* p : { &restored, &undisturbed })
    {
        setParameter (*p, "steepness", 1.0f);
        setParameter (*p, "resonance", 0.8f);
        p->addNode (1000.0f, 0.0f);
        p->addNode (3000.0f, -3.0f);
        p->prepareToPlay (44100.0, 64);
    }

    // The state is saved once, before any audio, and the same block is restored before every block
    // that is played.
    const auto state = savedState (restored);
    // sine's result is called with a channel and a running sample index: here a 1 kHz tone at 0.5
    // and 44.1 kHz.
    const auto input = sine (1000.0, 44100.0, 0.5f);
    juce::AudioBuffer<float> block (2, 64), expected (2, 64);
    juce::MidiBuffer midi;

    for (int b = 0; b < 50; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 64; ++j)
                block.setSample (c, j, input (c, b * 64 + j));

        // The same input goes to both processors; only one is restored first.
        expected.makeCopyOf (block);
        restore (restored, state);
        restored.processBlock (block, midi);
        undisturbed.processBlock (expected, midi);

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 64; ++j)
                ASSERT_EQ (block.getSample (c, j), expected.getSample (c, j)) << "block " << b << ", channel " << c << ", sample " << j;
    }

    // Guards against both outputs being silent, which would make them equal without proving
    // anything.
    EXPECT_GT (expected.getMagnitude (0, 64), 0.01f) << "the nodes play";
}

TEST (SavedState, FrequenciesAreLimitedAtTheCurrentRate)
{
    Processor processor;
    // At 48 kHz the top of the frequency range is 22,000 Hz rather than the 20,286 of the default
    // rate, so the limit follows the prepared rate.
    processor.prepareToPlay (48000.0, 512);
    restore (processor, stateBlock (document ("<PARAMETERS><Nodes><Node index=\"0\" frequencyHz=\"30000\"/>"
                                              "</Nodes></PARAMETERS>")));
    expectNode (processor, 0, 22000.0f, 0.0f);
}

TEST (SavedState, ParametersTheBlockDoesNotNameTakeTheirDefaults)
{
    Processor processor;
    // steepness is moved off its default first, so the check shows that the restore set it back to
    // 0.55, though the block never names it.
    setParameter (processor, "steepness", 0.9f);
    restore (processor, stateBlock (document ("<PARAMETERS><PARAM id=\"mix\" value=\"0.5\"/></PARAMETERS>")));
    EXPECT_FLOAT_EQ (parameterValue (processor, "steepness"), 0.55f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "mix"), 0.5f);
}

//==============================================================================
// Blocks that carry values no audio path can play: after each, a block with nodes active
// comes out finite.
struct FiniteOutputCase
{
    const char* name;
    // The root element's text; document adds the declaration.
    const char* xml;
};

// No fixture: every row starts from a new processor prepared at 44.1 kHz.
class SavedStateFiniteOutput : public ::testing::TestWithParam<FiniteOutputCase> {};

TEST_P (SavedStateFiniteOutput, OutputStaysFinite)
{
    Processor processor;
    processor.prepareToPlay (44100.0, 256);
    restore (processor, stateBlock (document (GetParam().xml)));
    // Without active nodes the input would pass straight through, and the check below would test
    // nothing.
    ASSERT_GT (processor.countActiveNodes(), 0);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // Four rounds of 256 samples, with the sine continuing across rounds, so filter state carried
    // from block to block is checked as well.
    for (int round = 0; round < 4; ++round)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 256; ++j)
                buffer.setSample (ch, j, 0.5f * std::sin (0.05f * (float) (j + 256 * round)));

        processor.processBlock (buffer, midi);
        ASSERT_TRUE (allSamplesFinite (buffer)) << "round " << round;
    }
}

// The finiteness check sees a NaN: without nodes the block passes its input through.
TEST (SavedStateFiniteOutputCheck, SeesANaNThatPassesThrough)
{
    Processor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // A single NaN in channel 1 at sample 17; the rest of the buffer is zero.
    buffer.setSample (1, 17, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;

    processor.processBlock (buffer, midi);
    // The check must find one NaN among 128 samples.
    EXPECT_FALSE (allSamplesFinite (buffer));
}

// Three rows: non-finite node values; NaN mix and output gain with one finite node; and non-finite
// tuning, spread and noise with two finite nodes.
INSTANTIATE_TEST_SUITE_P (
    Blocks, SavedStateFiniteOutput,
    ::testing::Values (
        FiniteOutputCase { "NonFiniteNodeValues",
                           "<PARAMETERS><Nodes><Node index=\"0\" frequencyHz=\"nan\" gainDb=\"nan\"/>"
                           "<Node index=\"1\" frequencyHz=\"inf\" gainDb=\"inf\"/></Nodes></PARAMETERS>" },
        FiniteOutputCase { "NonFiniteMixAndOutput",
                           "<PARAMETERS><PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"globalGainDb\" value=\"nan\"/>"
                           "<Nodes><Node index=\"0\" frequencyHz=\"300\"/></Nodes></PARAMETERS>" },
        FiniteOutputCase { "NonFiniteTuningAndNoise",
                           "<PARAMETERS><PARAM id=\"steepness\" value=\"nan\"/><PARAM id=\"resonance\" value=\"inf\"/>"
                           "<PARAM id=\"freqSpread\" value=\"nan\"/><PARAM id=\"stereoSpreadCents\" value=\"-inf\"/>"
                           "<PARAM id=\"freqOffsetSemitones\" value=\"nan\"/><PARAM id=\"noise\" value=\"nan\"/>"
                           "<Nodes><Node index=\"0\" frequencyHz=\"300\"/><Node index=\"1\" frequencyHz=\"600\"/></Nodes></PARAMETERS>" }),
    NamedCase());
