/*
 * Fuzzes `setStateInformation` with damaged and generated state blocks from a fixed seed. Six
 * saved states from randomised processors form the corpus. `StateFuzzer` picks one and applies one
 * of ten damages or builds a document from scratch. `qualifies` decides on its own whether the
 * processor should take the block: header, UTF-8, no document type, parse, and root tag. The loop
 * checks that rejected blocks leave both state and saved bytes untouched, that every state is
 * playable and saves well formed, that saves read back equal, and that processing stays finite.
 * Blocks, as read here, are a 4-byte magic, a 4-byte little-endian text length, then the XML text.
 */
#include <gtest/gtest.h>

#include "support/FuzzSettings.h"
#include "support/StateBlocks.h"

using namespace KelvarisLumTesting;

namespace
{
using Processor = KelvarisLumAudioProcessor;

// Defaults handed to `fuzzSeed` and `fuzzIterations`.
constexpr std::uint32_t kDefaultSeed = 0x4b4c554d;
constexpr int kDefaultIterations = 5000;
// Used both for `prepareToPlay` and for the buffer processed each iteration.
constexpr int kBlockSize = 128;

// Well-formed UTF-8 by the table of the Unicode standard, worked out here on its own.
bool isWellFormedUtf8 (const std::uint8_t* bytes, size_t size)
{
    // A lead-byte range, the range its second byte must fall in, and the sequence length. Third
    // and fourth bytes use the common range chosen in the loop below.
    struct Form
    {
        std::uint8_t leadLow, leadHigh, secondLow, secondHigh;
        size_t length;
    };

    static const Form forms[] = {
        { 0x00, 0x7f, 0, 0, 1 },          { 0xc2, 0xdf, 0x80, 0xbf, 2 }, { 0xe0, 0xe0, 0xa0, 0xbf, 3 },
        { 0xe1, 0xec, 0x80, 0xbf, 3 },    { 0xed, 0xed, 0x80, 0x9f, 3 }, { 0xee, 0xef, 0x80, 0xbf, 3 },
        { 0xf0, 0xf0, 0x90, 0xbf, 4 },    { 0xf1, 0xf3, 0x80, 0xbf, 4 }, { 0xf4, 0xf4, 0x80, 0x8f, 4 },
    };

    for (size_t i = 0; i < size;)
    {
        const Form* form = nullptr;

        // The lead ranges do not overlap, so at most one form matches. A byte outside all of them
        // leaves `form` null and fails.
        for (const auto& f : forms)
            if (bytes[i] >= f.leadLow && bytes[i] <= f.leadHigh)
                form = &f;

        // A sequence cut off by the end of the text also fails.
        if (form == nullptr || i + form->length > size)
            return false;

        for (size_t k = 1; k < form->length; ++k)
        {
            // Only the second byte has a range of its own per form; later bytes share one range.
            const auto low = k == 1 ? form->secondLow : (std::uint8_t) 0x80;
            const auto high = k == 1 ? form->secondHigh : (std::uint8_t) 0xbf;

            if (bytes[i + k] < low || bytes[i + k] > high)
                return false;
        }

        i += form->length;
    }

    return true;
}

// Whether a block passes the header, UTF-8, document-type, parse and root-tag tests, worked
// out here on its own.
bool qualifies (const juce::MemoryBlock& block)
{
    // Needs the 8 header bytes plus at least one byte of text.
    if (block.getSize() <= 8)
        return false;

    const auto* bytes = static_cast<const char*> (block.getData());

    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356u)
        return false;

    // Read as signed, so a field with its top bit set counts as negative and is refused.
    const auto length = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return false;

    // Text is limited to the smaller of the declared length and the bytes present, then stops at
    // the first zero byte. A 100-byte block declaring 1000 gives at most 92 bytes.
    const auto available = (size_t) std::min ((int) block.getSize() - 8, (int) length);
    const std::string text (bytes + 8, strnlen (bytes + 8, available));

    // A document type is refused wherever it appears, even where the text would otherwise parse.
    if (text.empty() || ! isWellFormedUtf8 ((const std::uint8_t*) text.data(), text.size())
        || text.find ("<!DOCTYPE") != std::string::npos)
        return false;

    auto xml = juce::XmlDocument (juce::String::fromUTF8 (text.data(), (int) text.size())).getDocumentElement();
    // The root tag is compared without regard to case, so "parameters" passes and "PARAMETERSS"
    // does not.
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMETERS");
}

// Every damage draws from one seeded generator. It is public so the test can draw its audio from
// the same stream, keeping a whole run repeatable from the seed.
class StateFuzzer
{
public:
    explicit StateFuzzer (juce::int64 seed) : random (seed) {}

    // The base is picked before the kind of damage. Each of the ten kinds has the same chance, and
    // the last kind ignores the base.
    juce::MemoryBlock next (const std::vector<juce::MemoryBlock>& corpus)
    {
        const auto& base = corpus[(size_t) random.nextInt ((int) corpus.size())];

        switch (random.nextInt (10))
        {
            case 0:  return randomBytes();
            case 1:  return flipBytes (base);
            case 2:  return truncate (base);
            case 3:  return withLengthField (base);
            case 4:  return stateBlock (replaceAttributeValue (savedText (base)));
            case 5:  return stateBlock (splice (savedText (base)));
            case 6:  return stateBlock (swapRootTag (savedText (base)));
            case 7:  return insertHighBytes (base);
            case 8:  return stateBlock (annotate (savedText (base)));
            default: return stateBlock (generatedDocument());
        }
    }

    juce::Random random;

private:
    juce::MemoryBlock randomBytes()
    {
        // Between 0 and 199 random bytes.
        juce::MemoryBlock block ((size_t) random.nextInt (200));

        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = (char) random.nextInt (256);

        // Half the blocks long enough for a header get the expected magic at the front, so some
        // get past the first check of the header.
        if (block.getSize() >= 8 && random.nextBool())
        {
            juce::ByteOrder::littleEndianInt (block.getData());
            const std::uint8_t magic[] = { 0x56, 0x43, 0x32, 0x21 };
            block.copyFrom (magic, 0, 4);
        }

        return block;
    }

    juce::MemoryBlock flipBytes (juce::MemoryBlock block)
    {
        // Overwrites 1 to 6 bytes at random positions; a position can be hit twice.
        for (int flips = 1 + random.nextInt (6); --flips >= 0;)
            block[(size_t) random.nextInt ((int) block.getSize())] = (char) random.nextInt (256);

        return block;
    }

    // Bytes of multi-byte sequences, whole, cut short or out of place, into the text.
    juce::MemoryBlock insertHighBytes (const juce::MemoryBlock& block)
    {
        const char* const pieces[] = { "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xf1",
                                       "\xe2\x82", "\xb6", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff" };
        auto bytes = savedText (block).toStdString();

        // Inserts 1 to 3 pieces anywhere in the text, the end included.
        for (int n = 1 + random.nextInt (3); --n >= 0;)
            bytes.insert ((size_t) random.nextInt ((int) bytes.size() + 1), pieces[random.nextInt (juce::numElementsInArray (pieces))]);

        return stateBlockOfBytes (bytes, std::nullopt, 0x21324356u, random.nextBool());
    }

    juce::MemoryBlock truncate (juce::MemoryBlock block)
    {
        // Cuts the block to a random length below its size, header bytes included.
        block.setSize ((size_t) random.nextInt ((int) block.getSize()));
        return block;
    }

    juce::MemoryBlock withLengthField (juce::MemoryBlock block)
    {
        // Writes a length at offset 4, the length field, so the header disagrees with the text:
        // zero, negative, the 32-bit extremes, tiny, or random.
        const std::int32_t lengths[] = { 0, -1, std::numeric_limits<std::int32_t>::min(), 1, 7,
                                         std::numeric_limits<std::int32_t>::max(), random.nextInt() };
        const auto length = lengths[random.nextInt (7)];
        block.copyFrom (&length, 4, 4);
        return block;
    }

    // Spellings a numeric attribute reader must survive: not-a-number and infinity words,
    // exponents far out of range, empty or non-numeric text, hexadecimal and signed forms, values
    // at or past the 32-bit integer limits, and numbers with junk after them.
    juce::String oddNumber()
    {
        const char* const texts[] = { "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "1e300", "-1e300", "",
                                      "abc", "99999999999", "-2147483649", "0x20", "+5", " 12", "1e-320",
                                      "3.4028236e38", "-0", "31", "32", "-1", "440", "24.0001", "1e9999999999",
                                      "2e-9999999999", "-1e99999999999999999999", "0e2147483648", "-2147483648",
                                      "2147483648", "4294967296", "4294967299", "1e0000000000002", "12abc" };
        return texts[random.nextInt (juce::numElementsInArray (texts))];
    }

    // Makes 1 to 4 edits. Positions just after each `="` are found again for every edit, because
    // an earlier replacement shifts them. Each edit replaces up to the next quote.
    juce::String replaceAttributeValue (juce::String text)
    {
        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            juce::Array<int> starts;

            for (auto i = text.indexOf ("=\""); i >= 0; i = text.indexOf (i + 2, "=\""))
                starts.add (i + 2);

            if (starts.isEmpty())
                break;

            const auto start = starts[random.nextInt (starts.size())];
            const auto end = text.indexOfChar (start, '"');
            text = text.replaceSection (start, end - start, oddNumber());
        }

        return text;
    }

    // Takes a piece from a up to b. Half the time it inserts a copy of the piece at a random
    // point; otherwise it deletes the piece from its place.
    juce::String splice (const juce::String& text)
    {
        const auto length = text.length();
        const auto a = random.nextInt (length);
        const auto b = a + random.nextInt (length - a);
        const auto piece = text.substring (a, b);
        const auto at = random.nextInt (length + 1);
        return random.nextBool() ? text.replaceSection (at, 0, piece) : text.replaceSection (a, b - a, {});
    }

    // What a person adds to a preset by hand, anywhere; a processing instruction only before
    // the root (inside it the framework's parser, which qualifies() asks, would not return).
    juce::String annotate (juce::String text)
    {
        const char* const notes[] = { "<!-- a note -->", "<!---->", "<!-- <PARAM id=\"mix\" value=\"0.9\"/> -->",
                                      "<![CDATA[<PARAM id=\"mix\" value=\"0.9\"/>]]>", "<![CDATA[]]>", "\n  " };

        for (int n = 1 + random.nextInt (3); --n >= 0;)
        {
            // One draw in four inserts a processing instruction in the gap after the declaration.
            // This only changes text that contains that exact gap, such as the documents
            // `generatedDocument` builds.
            if (random.nextInt (4) == 0)
                text = text.replace ("?> <", "?> <?editor by hand?><");
            else
                text = text.replaceSection (random.nextInt (text.length() + 1), 0, notes[random.nextInt (juce::numElementsInArray (notes))]);
        }

        return text;
    }

    juce::String swapRootTag (const juce::String& text)
    {
        const char* const tags[] = { "parameters", "Parameters", "PARAMETER", "PARAMETERSS", "Nodes", "x" };
        // Replaces every occurrence, the closing tag included. The two case variants still
        // qualify; the others fail the root test.
        return text.replace ("PARAMETERS", tags[random.nextInt (juce::numElementsInArray (tags))]);
    }

    juce::String attribute (const char* name, const juce::String& value)
    {
        // The value goes in unescaped, so an odd value can break the attribute's quoting.
        return juce::String (" ") + name + "=\"" + value + "\"";
    }

    juce::String numberOrOdd (double low, double high)
    {
        // One value in five is an odd spelling instead of a number in range.
        if (random.nextInt (5) == 0)
            return oddNumber();

        return juce::String (low + (high - low) * random.nextDouble());
    }

    // Builds documents the corpus never holds. The root comes in three case variants, and the
    // optional selected node is -20 to 59 or an odd spelling. There are up to 19 parameters, about
    // one in ten with an unknown id and one in eight without a value, and up to 3 node lists of up
    // to 39 nodes. Node indexes run from -4 to 35, and some attributes are missing.
    juce::String generatedDocument()
    {
        const char* const roots[] = { "PARAMETERS", "parameters", "PaRaMeTeRs" };
        const char* const nodeTags[] = { "Node", "node", "NODE", "Knot" };
        const char* const listTags[] = { "Nodes", "nodes", "NODES" };
        const auto* root = roots[random.nextInt (3)];

        juce::String text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <") + root;

        if (random.nextInt (4) != 0)
            text << attribute ("selectedNode", random.nextBool() ? juce::String (random.nextInt (80) - 20) : oddNumber());

        text << ">";

        for (int p = random.nextInt (20); --p >= 0;)
        {
            const auto* id = random.nextInt (10) == 0 ? "unknownParameter" : parameterIds[random.nextInt (17)];
            text << "<PARAM" << attribute ("id", id);

            if (random.nextInt (8) != 0)
                text << attribute ("value", numberOrOdd (-100.0, 100.0));

            text << "/>";
        }

        for (int lists = random.nextInt (4); --lists >= 0;)
        {
            text << "<" << listTags[random.nextInt (3)] << ">";

            for (int n = random.nextInt (40); --n >= 0;)
            {
                text << "<" << nodeTags[random.nextInt (4)];

                if (random.nextInt (10) != 0)
                    text << attribute ("index", random.nextInt (6) == 0 ? oddNumber() : juce::String (random.nextInt (40) - 4));

                if (random.nextInt (6) != 0)
                    text << attribute ("frequencyHz", numberOrOdd (-1000.0, 40000.0));

                if (random.nextInt (6) != 0)
                    text << attribute ("gainDb", numberOrOdd (-60.0, 60.0));

                text << "/>";
            }

            // The closing tag is drawn apart from the opening one, so it often differs and the
            // document then fails to parse.
            text << "</" << listTags[random.nextInt (3)] << ">";
        }

        return text + "</" + root + ">";
    }
};

// Sets every parameter to a random normalised value and the host is notified of each. It then
// replaces the nodes with 1 to 6 at 20 to 15020 Hz and -24 to 24 dB.
void randomiseState (Processor& processor, juce::Random& random)
{
    for (auto* id : parameterIds)
        processor.parameters.getParameter (id)->setValueNotifyingHost (random.nextFloat());

    processor.clearNodes();

    for (int n = 1 + random.nextInt (6); --n >= 0;)
        processor.addNode (20.0f + 15000.0f * random.nextFloat(), -24.0f + 48.0f * random.nextFloat());
}

// Every parameter must be finite and within its range. Every node must lie between 18 and 20286
// Hz, where 20286 is 0.46 × 44100, the rate this test prepares at, and between -24 and 24 dB. The
// selection must be -1 or a valid slot.
void expectPlayableState (const Processor& processor)
{
    for (auto* id : parameterIds)
    {
        const auto value = parameterValue (processor, id);
        const auto& range = processor.parameters.getParameterRange (id);
        ASSERT_TRUE (std::isfinite (value)) << id;
        ASSERT_GE (value, range.start) << id;
        ASSERT_LE (value, range.end) << id;
    }

    for (const auto& node : processor.copyNodes())
    {
        ASSERT_TRUE (node.frequencyHz >= 18.0f && node.frequencyHz <= 20286.0f) << node.frequencyHz;
        ASSERT_TRUE (node.gainDb >= -24.0f && node.gainDb <= 24.0f) << node.gainDb;
    }

    const auto selection = selectionOf (processor);
    ASSERT_TRUE (selection >= -1 && selection < Processor::kMaxNodes) << selection;
}

void expectWellFormedBlock (const juce::MemoryBlock& block)
{
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    // The length field counts the text alone: 8 header bytes and a closing zero byte make up the
    // other 9. A 200-byte block holds 191 bytes of text.
    ASSERT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (std::uint32_t) block.getSize() - 9);
    ASSERT_EQ (bytes[block.getSize() - 1], 0);
}
} // namespace

// Random and damaged blocks, fixed seed: the processor never crashes, never plays a value
// that is not finite, keeps only playable values, is untouched by every block that fails the
// header, parse or root-tag test, and any block it accepted saves into one that reads back
// to the same state.
TEST (SavedStateFuzz, RandomAndDamagedBlocks)
{
    const auto seed = fuzzSeed (kDefaultSeed);
    const auto iterations = fuzzIterations (kDefaultIterations);
    SCOPED_TRACE (fuzzRunDescription (seed, iterations));
    juce::Random setup (seed);
    std::vector<juce::MemoryBlock> corpus;

    // The corpus comes from fresh processors and its own generator, so it is the same for every
    // run with one seed.
    for (int i = 0; i < 6; ++i)
    {
        Processor source;
        randomiseState (source, setup);
        corpus.push_back (savedState (source));
    }

    Processor processor;
    processor.prepareToPlay (44100.0, kBlockSize);
    processor.analysisEnabled = true;
    // The processor starts from a known accepted state, and the same block is kept as the
    // fallback.
    restore (processor, corpus.front());
    const auto fallback = corpus.front();

    // Seed plus 1 keeps the fuzzer's stream apart from the one that built the corpus.
    StateFuzzer fuzzer ((juce::int64) seed + 1);
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    int accepted = 0, rejected = 0;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        SCOPED_TRACE ("iteration " + std::to_string (iteration));
        const auto block = fuzzer.next (corpus);
        // Taken before the call so a rejected block can be shown to have changed nothing.
        const auto before = ProcessorSnapshot::of (processor);
        const auto bytesBefore = savedState (processor);

        processor.setStateInformation (block.getData(), (int) block.getSize());

        // An accepted block may change the state, so only rejected blocks are compared with the
        // state before.
        if (qualifies (block))
        {
            ++accepted;
        }
        else
        {
            ++rejected;
            ASSERT_TRUE (ProcessorSnapshot::of (processor) == before);
            ASSERT_EQ (savedState (processor), bytesBefore);
        }

        // Playable state is required whatever happened, accepted or not.
        expectPlayableState (processor);

        const auto saved = savedState (processor);
        expectWellFormedBlock (saved);

        // A full read-back into a new processor runs on every fifth iteration only.
        if (iteration % 5 == 0)
        {
            Processor again;
            restore (again, saved);
            ASSERT_TRUE (ProcessorSnapshot::of (again) == ProcessorSnapshot::of (processor));
        }

        // Keep a few nodes sounding so that every restored parameter is heard.
        if (processor.countActiveNodes() == 0)
            restore (processor, fallback);

        // Fills the input with values from -1 to 1, drawn from the fuzzer's generator so the run
        // stays tied to the seed.
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < kBlockSize; ++j)
                buffer.setSample (ch, j, fuzzer.random.nextFloat() * 2.0f - 1.0f);

        processor.processBlock (buffer, midi);
        ASSERT_TRUE (allSamplesFinite (buffer));
    }

    // The mix of blocks reaches both outcomes in numbers.
    EXPECT_GT (accepted, iterations / 4);
    // With 5000 iterations, each outcome must occur more than 1250 times, so neither path is left
    // barely tested.
    EXPECT_GT (rejected, iterations / 4);
}
