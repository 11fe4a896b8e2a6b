/*
 * Loads the built VST3 bundle once per suite through the JUCE VST3 format, then checks fresh
 * hosted instances for their published description, buses and layouts, parameter list, state save
 * and restore, audio output and editor lifetime. Fixture helpers create instances, find parameters
 * by name, play a steady sine, and pull the effect's own block out of a saved host state so tests
 * can compare it byte for byte or parse it as XML. States are built by layering StateBlock
 * helpers: effectState text, then wrap, then vst3HostState, which produces the bytes
 * setStateInformation takes. Two parameterised suites reuse the fixture: one checks levels around
 * a single node, the other checks loudness while MIDI notes alternate.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "StateBlock.h"
#include "support/DamagedStateTexts.h"

namespace
{
// The effect's 17 parameter names in host order. The first "Bypass" belongs to the effect; the
// wrapper appends a second one at position 17, which is checked separately. Later tests index into
// this order: 5 is Root Note, 6 Mode, 7 Center, 12 Steepness, 15 Note Grid and 16 Mix.
const char* const expectedParameterNames[] {
    "Bypass", "Hold Spectrum", "Notes", "Harmonics", "MIDI Follow", "Root Note", "Mode", "Center", "Freq",
    "Output", "Freq Spread", "Stereo Spread", "Steepness", "Resonance", "Noise", "Note Grid", "Mix",
};

// The format and the scanned descriptions are static, so the bundle is scanned once per suite. The
// derived level and jump fixtures inherit SetUpTestSuite and scan again for their own suites.
class Vst3Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        descriptions = std::make_unique<juce::OwnedArray<juce::PluginDescription>>();
        // Fills descriptions with every plug-in type found in the bundle at the compile-time path.
        // An empty or unreadable bundle leaves the array empty, and SetUp then stops each test.
        format->findAllTypesForFile (*descriptions, juce::File (KELVARIS_VST3_BUNDLE).getFullPathName());
    }

    static void TearDownTestSuite()
    {
        // Releases the descriptions before the format, the reverse of their creation order.
        descriptions.reset();
        format.reset();
    }

    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body. description() dereferences getFirst
        // without a check, so this guard is what makes that call valid.
        ASSERT_EQ (descriptions->size(), 1) << "no plug-in found in " << KELVARIS_VST3_BUNDLE;
    }

    static const juce::PluginDescription& description() { return *descriptions->getFirst(); }

    // The EXPECT records a failure but still returns null. Each caller must check the pointer
    // itself: the tests ASSERT on it, and play returns early.
    static std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 480)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Linear search in host order; the first match wins. "Bypass" therefore finds the effect's own
    // parameter at position 0, not the wrapper's. Returns nullptr when no name matches.
    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    /** Plays a steady sine through the instance and returns the last block. */
    static juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, double hz, int channels = 2)
    {
        // Runs at its own fixed rate and block size, whatever rate createInstance was given. At
        // 480 samples a block, 1 kHz, 3 kHz and 500 Hz each fit a whole number of periods (10, 30
        // and 5).
        constexpr double rate = 48000.0;
        constexpr int blockSize = 480; // ten periods of 1 kHz: block RMS is the sine's RMS
        instance.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        // Forty 10 ms blocks make 0.4 s of signal, so the returned last block holds settled output
        // rather than the filter's start-up.
        for (int b = 0; b < 40; ++b)
        {
            // The phase uses the absolute sample index b*blockSize+j, so the sine stays continuous
            // across blocks. Every channel gets the same signal, and each block is refilled so
            // earlier output is never fed back in.
            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < blockSize; ++j)
                    block.setSample (c, j, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) (b * blockSize + j) / rate));

            // Processes in place; after the final iteration, block holds the effect's output
            // rather than its input.
            instance.processBlock (block, midi);
        }

        instance.releaseResources();
        return block;
    }

    /** The effect's own block inside a host state: the component state without the wrapper's trailer. */
    static juce::MemoryBlock effectBlockOf (const juce::MemoryBlock& hostState)
    {
        // Parses the host state's unwrapped text as XML. Anything that does not parse yields an
        // empty block, which tests can compare against.
        const auto xml = juce::XmlDocument::parse (StateBlock::unwrap (hostState));

        if (xml == nullptr)
            return {};

        juce::MemoryBlock component;

        // The component state is stored as base64 text in an IComponent child. If that child is
        // missing, component stays empty and the size check below returns empty.
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

        // Eight bytes are needed to hold the header that carries the length.
        if (component.getSize() <= 8)
            return {};

        const auto* bytes = static_cast<const juce::uint8*> (component.getData());
        // Bytes 4 to 7 are read as a little-endian 32-bit length. For example, bytes 10 00 00 00
        // give 16, and the copy keeps 8 + 16 + 1 = 25 bytes. std::min stops the copy at the
        // decoded size when the data is shorter.
        const auto length = (size_t) bytes[4] | ((size_t) bytes[5] << 8) | ((size_t) bytes[6] << 16) | ((size_t) bytes[7] << 24);
        return juce::MemoryBlock (component.getData(), std::min (component.getSize(), 8 + length + 1));
    }

    static inline std::unique_ptr<juce::VST3PluginFormat> format;
    static inline std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> descriptions;
};

// RMS over the whole channel. A 0.5 sine over whole periods gives 0.5/√2 ≈ 0.35355.
float rmsOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}
} // namespace

// Reads only the scanned description, with no instance. The category only has to contain "Fx"
// among whatever else it lists.
TEST_F (Vst3Host, DescriptionPublishesTheIdentity)
{
    const auto& d = description();
    EXPECT_EQ (d.name, juce::String ("Kelvaris-LUM"));
    EXPECT_EQ (d.descriptiveName, juce::String ("Kelvaris-LUM"));
    EXPECT_EQ (d.manufacturerName, juce::String ("Kelvaris-Music"));
    EXPECT_EQ (d.version, juce::String ("0.1.3"));
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, juce::String ("VST3"));
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (Vst3Host, InstanceBusesMidiAndLayouts)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), juce::String ("Kelvaris-LUM"));
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    // A 0.35 s tail lets a host keep processing after the input stops.
    EXPECT_NEAR (instance->getTailLengthSeconds(), 0.35, 1.0e-6);

    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (instance->getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    // One input bus and one output bus per row. Equal mono or stereo layouts are accepted, and
    // mono in with stereo out is refused.
    struct LayoutRow
    {
        const char* name;
        juce::AudioChannelSet in, out;
        bool accepted;
    };

    const LayoutRow rows[] {
        { "mono to mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        { "stereo to stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { "mono to stereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        // Only asks whether the layout is supported; the instance keeps its current layout.
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), row.accepted) << row.name;
    }
}

TEST_F (Vst3Host, HostSeesSeventeenParametersThenTheWrapperBypass)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // 17 effect parameters plus the wrapper's bypass. getBypassParameter must return that very
    // pointer, not the effect's own Bypass.
    ASSERT_EQ (parameters.size(), 18);

    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), juce::String (expectedParameterNames[i])) << "position " << i;
        EXPECT_TRUE (parameters[i]->isAutomatable()) << i;
    }

    EXPECT_EQ (parameters[17]->getName (100), juce::String ("Bypass"));
    EXPECT_EQ (instance->getBypassParameter(), parameters[17]);

    // Default values, checked by index: Center shows C4, Root Note C, Mode Chromatic, Note Grid
    // Full Scale, Mix fully wet, and Steepness 0.55 both currently and as its default.
    EXPECT_EQ (parameters[7]->getCurrentValueAsText(), juce::String ("C4"));
    EXPECT_EQ (parameters[5]->getCurrentValueAsText(), juce::String ("C"));
    EXPECT_EQ (parameters[6]->getCurrentValueAsText(), juce::String ("Chromatic"));
    EXPECT_EQ (parameters[15]->getCurrentValueAsText(), juce::String ("Full Scale"));
    EXPECT_FLOAT_EQ (parameters[16]->getValue(), 1.0f);
    EXPECT_NEAR (parameters[12]->getValue(), 0.55f, 1.0e-6f);
    EXPECT_NEAR (parameters[12]->getDefaultValue(), 0.55f, 1.0e-6f);
}

TEST_F (Vst3Host, ParameterChangesReachThePlugIn)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    auto* output = parameterNamed (*instance, "Output");
    auto* center = parameterNamed (*instance, "Center");
    ASSERT_NE (output, nullptr);
    ASSERT_NE (center, nullptr);

    // Output: -24 .. 48 dB, so 12 dB is half way.
    output->setValueNotifyingHost (0.5f);
    // Normalised 0 puts Center at the bottom of its range, shown as C3.
    center->setValueNotifyingHost (0.0f);
    // Processing audio before saving shows that the values hold across processing, not only in the
    // host's parameter objects.
    render (*instance, 1000.0);

    EXPECT_NEAR (output->getValue(), 0.5f, 1.0e-6f);
    EXPECT_TRUE (output->getCurrentValueAsText().startsWith ("12")) << output->getCurrentValueAsText();
    EXPECT_EQ (center->getCurrentValueAsText(), juce::String ("C3"));

    // The effect itself holds the new values: its own saved state says so.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    // Unwrapped twice: effectBlockOf removes the host layer, and StateBlock::unwrap turns the
    // effect's block into its XML text.
    const auto xml = juce::XmlDocument::parse (StateBlock::unwrap (effectBlockOf (state)));
    ASSERT_NE (xml, nullptr);
    int seen = 0;

    // Saved values are stored in plain units, so Output at 0.5 is saved as -24 + 0.5·72 = 12 dB.
    // Center at 0 is saved as 0.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == "globalGainDb")
        {
            EXPECT_NEAR (param->getDoubleAttribute ("value"), 12.0, 1.0e-4);
            ++seen;
        }

        if (param->getStringAttribute ("id") == "centerTarget")
        {
            EXPECT_EQ (param->getDoubleAttribute ("value"), 0.0);
            ++seen;
        }
    }

    // Counting matches catches a state that lacks either id, which the EXPECTs inside the loop
    // would miss.
    EXPECT_EQ (seen, 2);
}

TEST_F (Vst3Host, WithoutNodesAudioPassesUnchanged)
{
    // Runs stereo first, then mono, each on a fresh instance so the layout change starts from the
    // default.
    for (int channels : { 2, 1 })
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            // The layout is set before prepareToPlay, so the instance prepares for one channel.
            ASSERT_TRUE (instance->setBusesLayout (mono));
        }

        instance->prepareToPlay (44100.0, 256);
        // A fixed seed makes the noise the same on every run; samples fall in [-0.5, 0.5).
        juce::Random random (3);
        juce::AudioBuffer<float> block (channels, 256);
        juce::MidiBuffer midi;

        for (int b = 0; b < 8; ++b)
        {
            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < 256; ++j)
                    block.setSample (c, j, random.nextFloat() - 0.5f);

            // Copies the input before in-place processing. The exact float comparison below then
            // requires bit-identical pass-through with no nodes present.
            const juce::AudioBuffer<float> input (block);
            instance->processBlock (block, midi);

            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < 256; ++j)
                    ASSERT_EQ (block.getSample (c, j), input.getSample (c, j)) << channels << " channels, block " << b;
        }

        instance->releaseResources();
    }
}

TEST_F (Vst3Host, StateOfOneInstanceRestoresIntoAnotherByteForByte)
{
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Set through the host's parameters first; the restore below then replaces the whole state,
    // including these values.
    parameterNamed (*first, "Mix")->setValueNotifyingHost (0.25f);
    parameterNamed (*first, "Root Note")->setValueNotifyingHost (parameterNamed (*first, "Root Note")->getValueForText ("F#"));

    auto values = StateBlock::defaultParameterValues();
    values.set ("mix", "0.25");
    values.set ("rootNote", "6");
    // Node entries are index, frequency in Hz and gain in dB: node 2 at 330 Hz and -3.5 dB, node 9
    // at 2500 Hz and +6 dB. The final 9 is the selected node, read back below as selectedNode="9".
    // The rootNote value 6 is the one read back as F#.
    const auto hostState = StateBlock::vst3HostState (StateBlock::wrap (StateBlock::effectState (values, { { 2, 330.0, -3.5 }, { 9, 2500.0, 6.0 } }, 9)));
    first->setStateInformation (hostState.getData(), (int) hostState.getSize());

    // Processing between restore and save checks that playing audio does not change what is saved.
    render (*first, 500.0);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    second->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock restored;
    second->getStateInformation (restored);

    // The second instance must save exactly the bytes it loaded, so the round trip neither loses
    // nor rewrites anything.
    EXPECT_EQ (restored, saved);
    EXPECT_NEAR (parameterNamed (*second, "Mix")->getValue(), 0.25f, 1.0e-4f);
    EXPECT_EQ (parameterNamed (*second, "Root Note")->getCurrentValueAsText(), juce::String ("F#"));

    const auto text = StateBlock::unwrap (effectBlockOf (restored));
    EXPECT_TRUE (text.contains ("<Node index=\"2\"")) << text;
    EXPECT_TRUE (text.contains ("<Node index=\"9\"")) << text;
    EXPECT_TRUE (text.contains ("selectedNode=\"9\"")) << text;
}

// A damaged block inside the host's state reaches the processor through the framework's
// wrapper; it is refused whole, whatever it would do to the framework's XML parser.
TEST_F (Vst3Host, DamagedStatesAreRefusedWhole)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto values = StateBlock::defaultParameterValues();
    values.set ("mix", "0.25");
    // The known good state: Mix at 0.25 and one node, 2. Every damaged load is compared against
    // this.
    const auto good = StateBlock::vst3HostState (StateBlock::wrap (StateBlock::effectState (values, { { 2, 330.0, -3.5 } }, 2)));
    instance->setStateInformation (good.getData(), (int) good.getSize());

    juce::MemoryBlock before;
    instance->getStateInformation (before);
    const auto effectBefore = effectBlockOf (before);
    // More than the 8-byte header, so effectBlockOf found a real effect block rather than
    // returning empty.
    ASSERT_GT (effectBefore.getSize(), 9u);

    // Each entry is a label for failure messages and a damaged block. The sizes bracket the limit
    // from above: largestBlock + 1 and 20 MiB must both be refused, while exactly largestBlock is
    // read at the end.
    std::vector<std::pair<std::string, juce::MemoryBlock>> damaged {
        { "21 bytes ending inside a sequence", StateBlock::wrapBytes ("<PARAMETERS>\xF1", false) },
        { "a stray byte in a value",
          StateBlock::wrapBytes ("<PARAMETERS><PARAM id=\"mix\" value=\"0.\xB6" "5\"/><Nodes/></PARAMETERS>") },
        { "one byte beyond the largest block", StateBlock::validBlockOfSize (StateBlock::largestBlock + 1) },
        { "a valid block of 20 MiB", StateBlock::validBlockOfSize (20 * 1024 * 1024) },
        // The framework's parser copies the whole value for every reference it appends: seconds.
        { "640,000 references in one value",
          StateBlock::wrapBytes ("<PARAMETERS note=\"" + KelvarisLumTesting::repeatedText ("&amp;", 640000)
                                 + "\"><PARAM id=\"mix\" value=\"0.5\"/></PARAMETERS>") },
    };

    // Adds the shared table of damaged texts, each wrapped the same way as the local cases.
    for (const auto& row : KelvarisLumTesting::damagedStateTexts())
        damaged.emplace_back (row.name, StateBlock::wrapBytes (row.text));

    // The damaged states are loaded one after another into the same instance. Each must leave the
    // effect's block equal to the good one, so even a partial load of any one of them fails the
    // test.
    for (const auto& [name, block] : damaged)
    {
        const auto hostState = StateBlock::vst3HostState (block);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock after;
        instance->getStateInformation (after);
        EXPECT_EQ (effectBlockOf (after), effectBefore) << name;
    }

    // One limit for every loader: a block of exactly the largest size is read.
    const auto largest = StateBlock::vst3HostState (StateBlock::validBlockOfSize (StateBlock::largestBlock));
    // Before this load Mix is 0.25 from the good state; reading 0.5 afterwards shows the largest
    // allowed block was actually applied.
    instance->setStateInformation (largest.getData(), (int) largest.getSize());
    EXPECT_NEAR (parameterNamed (*instance, "Mix")->getValue(), 0.5f, 1.0e-6f);
}

// What a person adds to a preset by hand (a processing instruction and comments before the
// root, comments and CDATA sections inside it) restores as the preset without them.
TEST_F (Vst3Host, AHandAnnotatedPresetRestoresAsThePlainOne)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto values = StateBlock::defaultParameterValues();
    values.set ("mix", "0.25");
    const auto plain = StateBlock::effectState (values, { { 2, 330.0, -3.5 } }, 2);
    // Adds a processing instruction and a comment before the root, then a comment and a CDATA
    // section inside Nodes, all mentioning node 5. The check for index 5 below shows that neither
    // becomes a node.
    const auto annotated = plain.replace ("<PARAMETERS", "<?editor saved by hand?>\n<!-- warm pad -->\n<PARAMETERS")
                               .replace ("<Nodes>", "<Nodes><!-- was <Node index=\"5\"/> --><![CDATA[<Node index=\"5\"/>]]>");

    // Moves Mix to 0.75 before each restore, so reading 0.25 afterwards proves the restore took
    // effect rather than a leftover value.
    const auto savedAfterRestoring = [&instance] (const juce::String& text)
    {
        parameterNamed (*instance, "Mix")->setValueNotifyingHost (0.75f);
        const auto hostState = StateBlock::vst3HostState (StateBlock::wrap (text));
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_NEAR (parameterNamed (*instance, "Mix")->getValue(), 0.25f, 1.0e-6f);
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        return effectBlockOf (saved);
    };

    const auto fromAnnotated = savedAfterRestoring (annotated);
    // Both texts must produce the same saved effect block.
    EXPECT_EQ (fromAnnotated, savedAfterRestoring (plain));
    EXPECT_TRUE (StateBlock::unwrap (fromAnnotated).contains ("<Node index=\"2\"")) << StateBlock::unwrap (fromAnnotated);
    EXPECT_FALSE (StateBlock::unwrap (fromAnnotated).contains ("index=\"5\"")) << StateBlock::unwrap (fromAnnotated);
}

// Numbers that the framework cannot read saturate; infinity is limited to the end of the range.
TEST_F (Vst3Host, LongExponentsSaturateAndInfinityIsLimited)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto values = StateBlock::defaultParameterValues();
    // An underflowing exponent reads as 0. Overflowing exponents and "inf" go to the top of the
    // range, so Output, at -24..48 dB, reads 1.0.
    values.set ("mix", "2e-9999999999");
    values.set ("steepness", "1e9999999999");
    values.set ("globalGainDb", "inf");
    values.set ("noise", "1e400");
    auto text = StateBlock::effectState (values, { { 3, 440.0, 0.0 } }, 3);
    // Replaces node 3's finite values with infinities. On saving, the frequency must come out
    // above 20 kHz and the gain as -24 dB.
    text = text.replace ("frequencyHz=\"440\" gainDb=\"0\"", "frequencyHz=\"inf\" gainDb=\"-inf\"");
    const auto exponents = StateBlock::vst3HostState (StateBlock::wrap (text));
    instance->setStateInformation (exponents.getData(), (int) exponents.getSize());
    EXPECT_EQ (parameterNamed (*instance, "Mix")->getValue(), 0.0f);
    EXPECT_EQ (parameterNamed (*instance, "Steepness")->getValue(), 1.0f) << "infinite: the top of the range";
    EXPECT_EQ (parameterNamed (*instance, "Output")->getValue(), 1.0f);
    EXPECT_EQ (parameterNamed (*instance, "Noise")->getValue(), 1.0f);

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    const auto xml = juce::parseXML (StateBlock::unwrap (effectBlockOf (saved)));
    ASSERT_NE (xml, nullptr);
    const auto* node = xml->getChildByName ("Nodes")->getChildByAttribute ("index", "3");
    ASSERT_NE (node, nullptr);
    EXPECT_GT (node->getDoubleAttribute ("frequencyHz"), 20000.0);
    EXPECT_EQ (node->getDoubleAttribute ("gainDb"), -24.0);
}

namespace
{
// One level check. A null parameterId keeps the defaults, with only steepness forced to 0.
struct LevelCase
{
    const char* name;
    const char* parameterId;
    const char* value;
    double inputHz;
    float expectedRms; // input is a 0.5 sine: 0.35355 RMS
    float tolerance;
};

// Worked numbers: 0.35355 · 1.99526 is +6 dB, since 10^(6/20) = 1.99526. At 3 kHz, Q·(3 − 1/3) =
// 12.4 · 2.667 = 33.07, so 0.35355/33.08 ≈ 0.0107. An octave up, 12.4 · 1.5 = 18.6, giving
// 0.35355/18.63 ≈ 0.0190.
const LevelCase levelCases[] {
    { "NodeFrequencyAtUnityGain", nullptr, nullptr, 1000.0, 0.35355f, 1.5e-3f },
    // A third of the way up at Q 12.4: 1 / sqrt (1 + Q² (3 - 1/3)²) of the input, about -30 dB.
    { "OffNodeFrequencyIsAttenuated", nullptr, nullptr, 3000.0, 0.0106f, 5.0e-4f },
    { "OutputGainPlusSixDecibels", "globalGainDb", "6", 1000.0, 0.35355f * 1.99526f, 3.0e-3f },
    { "MixZeroIsDry", "mix", "0", 3000.0, 0.35355f, 1.0e-4f },
    { "EffectBypassIsDry", "bypass", "1", 3000.0, 0.35355f, 1.0e-4f },
    // The node an octave up: 1 / sqrt (1 + Q² (2 - 1/2)²) of the input, about -25 dB.
    { "NodeMovedAwayByFreqOffset", "freqOffsetSemitones", "12", 1000.0, 0.0189f, 1.0e-3f },
};

// googletest uses this to print a row by its name in failure messages.
void PrintTo (const LevelCase& row, std::ostream* os)
{
    *os << row.name;
}

class Vst3HostLevels : public Vst3Host, public ::testing::WithParamInterface<LevelCase> {};
} // namespace

TEST_P (Vst3HostLevels, RestoredNodeSoundsAsTheParametersSay)
{
    const auto& row = GetParam();
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto values = StateBlock::defaultParameterValues();
    values.set ("steepness", "0"); // one stage at Q 12.4: unity gain at the centre

    if (row.parameterId != nullptr)
        values.set (row.parameterId, row.value);

    // A single node, index 0, at 1000 Hz and 0 dB, which is also the selected node.
    const auto block = StateBlock::wrap (StateBlock::effectState (values, { { 0, 1000.0, 0.0 } }, 0));
    const auto hostState = StateBlock::vst3HostState (block);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());

    const auto output = render (*instance, row.inputHz);

    // render feeds both channels the same sine, so both must reach the same level.
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (rmsOf (output, c), row.expectedRms, row.tolerance) << "channel " << c;
}

// Each instance is named after its row, for example Cases/Vst3HostLevels.MixZeroIsDry/0.
INSTANTIATE_TEST_SUITE_P (Cases, Vst3HostLevels, ::testing::ValuesIn (levelCases),
                          [] (const ::testing::TestParamInfo<LevelCase>& row) { return std::string (row.param.name); });

namespace
{
struct HostJumpCase
{
    const char* name;
    // Node i sits at 110·2^(i/4) Hz: node 4 at 220 Hz, node 7 at about 370 Hz, node 31 at about
    // 23.7 kHz.
    int nodes; // from 110 Hz upwards a quarter octave apart, at 0 dB
    const char* steepness;
    const char* resonance;
    int firstNote, secondNote;
};

// Where the effect rang out at the limit when its filters kept direct-form states.
const HostJumpCase hostJumpCases[] {
    { "Notes36And72ThirtyTwoNodes", 32, "1", "1", 36, 72 },
    { "Notes36And84EightNodes", 8, "1", "1", 36, 84 },
    { "Notes36And96ModerateSteepnessAndResonance", 32, "0.7", "0.5", 36, 96 },
};

void PrintTo (const HostJumpCase& row, std::ostream* os)
{
    *os << row.name;
}

/** The loudest output sample of a run and how many sat at the output limit. */
struct HostLoudness
{
    // Absolute sample values across both channels and all blocks.
    float peak = 0.0f;
    int samplesAtTheLimit = 0;
};

class Vst3HostJumps : public Vst3Host, public ::testing::WithParamInterface<HostJumpCase>
{
protected:
    /** Six seconds of white noise at -20 dBFS through a new instance holding the row's nodes,
        MIDI follow on, the notes alternating every 200 ms. */
    static HostLoudness play (const HostJumpCase& row, int firstNote, int secondNote)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 480;
        // 20 blocks of 480 samples at 48 kHz make 200 ms per note.
        constexpr int blocksPerNote = 20;
        auto instance = createInstance (rate, blockSize);

        // A failed instance gives zero loudness. That makes the held peak 0, and the test then
        // stops at its ASSERT_GT.
        if (instance == nullptr)
            return {};

        auto values = StateBlock::defaultParameterValues();
        values.set ("steepness", row.steepness);
        values.set ("resonance", row.resonance);
        values.set ("midiFollow", "1");
        std::vector<StateBlock::NodeEntry> nodes;

        for (int i = 0; i < row.nodes; ++i)
            nodes.push_back ({ i, 110.0 * std::pow (2.0, i / 4.0), 0.0 });

        const auto hostState = StateBlock::vst3HostState (StateBlock::wrap (StateBlock::effectState (values, nodes, 0)));
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        instance->prepareToPlay (rate, blockSize);

        juce::Random random (2112);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        HostLoudness loudness;

        // 6 · 48000 / 480 = 600 blocks, so the note changes 30 times.
        for (int b = 0; b < 6 * (int) rate / blockSize; ++b)
        {
            midi.clear();

            // Each note-on is at sample 0 of every 20th block. Even-numbered changes play
            // firstNote and odd ones secondNote; no note-off is sent.
            if (b % blocksPerNote == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, (b / blocksPerNote) % 2 == 0 ? firstNote : secondNote,
                                                          (juce::uint8) 100),
                               0);

            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < blockSize; ++j)
                    block.setSample (c, j, 0.2f * random.nextFloat() - 0.1f);

            instance->processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < blockSize; ++j)
                {
                    const auto magnitude = std::abs (block.getSample (c, j));
                    loudness.peak = std::max (loudness.peak, magnitude);
                    // Counts a sample at or above 0.98 as touching the output limit.
                    loudness.samplesAtTheLimit += magnitude >= 0.98f ? 1 : 0;
                }
        }

        instance->releaseResources();
        return loudness;
    }
};
} // namespace

// MIDI notes that transpose steep, resonant nodes back and forth: the built plug-in never
// reaches the output limit and is never louder than twice the louder note held alone.
TEST_P (Vst3HostJumps, NotesAlternatingNeverRingLouderThanTwiceTheLouderHeldNote)
{
    const auto& row = GetParam();
    // Each play call uses a new instance. Passing the same note twice gives a steady held note
    // with no jumps.
    const auto jumps = play (row, row.firstNote, row.secondNote);
    const auto held = std::max (play (row, row.firstNote, row.firstNote).peak, play (row, row.secondNote, row.secondNote).peak);

    ASSERT_GT (held, 0.0f);
    EXPECT_EQ (jumps.samplesAtTheLimit, 0);
    EXPECT_LE (jumps.peak, 2.0f * held);
    // Recorded in the test report so the margins can be read even when the test passes.
    RecordProperty ("peak", std::to_string (jumps.peak));
    RecordProperty ("louder_held_peak", std::to_string (held));
    RecordProperty ("samples_at_the_limit", jumps.samplesAtTheLimit);
}

INSTANTIATE_TEST_SUITE_P (Cases, Vst3HostJumps, ::testing::ValuesIn (hostJumpCases),
                          [] (const ::testing::TestParamInfo<HostJumpCase>& row) { return std::string (row.param.name); });

TEST_F (Vst3Host, EditorOpensClosesAndReopens)
{
    // The editor needs an X display, so without DISPLAY the test is skipped rather than failed.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // Two rounds show that an editor can be opened again after the previous one was destroyed.
    for (int round = 0; round < 2; ++round)
    {
        // The unique_ptr takes ownership of the editor, so reset() below destroys it the way a
        // host closing its window would.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        EXPECT_GE (editor->getWidth(), 200) << "round " << round;
        EXPECT_GE (editor->getHeight(), 150) << "round " << round;
        EXPECT_LE (editor->getWidth(), 4096);
        EXPECT_LE (editor->getHeight(), 4096);

        // On the desktop the hosted view attaches its own window; let it run for a while.
        editor->addToDesktop (0); // no title bar: Xvfb runs without a window manager
        editor->setVisible (true);
        // Runs the message loop so the editor can lay itself out and paint before audio is
        // processed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        // One silent block while the editor is open, to exercise processing alongside the editor.
        instance->processBlock (block, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        // Destroyed while still on the desktop, as a host closes its window: the hosted view
        // lets go of its embedded window before the peer goes away.
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        // Once destroyed, the editor must no longer be registered as active, or the next round
        // would get a stale one.
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    instance->releaseResources();
    instance.reset();
    // Runs messages still queued after the instance is destroyed, so they are handled within this
    // test rather than after it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}
