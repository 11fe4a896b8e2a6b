/*
 * Builds the processor: it declares the stereo buses and every parameter, then caches one raw
 * value pointer per parameter ID so later code reads values without looking them up. It answers
 * the host's fixed questions: name, tail, MIDI, a single empty program, and mono or stereo with
 * matching input and output. prepareToPlay sizes the three work buffers to the block and channel
 * count, builds the analysis window, resets both analysers and the spectra, and prepares the
 * filter bank. releaseResources frees the buffers until the next prepareToPlay.
 */
#include "PluginProcessor.h"

#include "StateBlockReader.h"

#include "../editor/PluginEditor.h"

#include <limits>

namespace
{
// Every parameter ID carries this same version hint.
constexpr int kParameterVersion = 0;

juce::ParameterID idOf (const char* id)
{
    return { id, kParameterVersion };
}

// Built from noteNames in order, so the rootNote choice index is the pitch class, 0 being C.
juce::StringArray rootNoteChoices()
{
    juce::StringArray names;

    for (auto* name : KelvarisLum::Musical::noteNames)
        names.add (name);

    return names;
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                      float minimum, float maximum, float step, float defaultValue)
{
    // A linear range snapped to `step`, with no skew.
    return std::make_unique<juce::AudioParameterFloat> (idOf (id), name,
                                                        juce::NormalisableRange<float> (minimum, maximum, step),
                                                        defaultValue);
}
} // namespace

//==============================================================================
KelvarisLumAudioProcessor::SpectrumAnalyzerState::SpectrumAnalyzerState() = default;

// `parameters` must be built before `param`, whose initialiser reads the tree. The header declares
// them in that order, which is what fixes the order of initialisation.
KelvarisLumAudioProcessor::KelvarisLumAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, KelvarisLum::stateTreeType, createParameterLayout()),
      param (cacheParameterPointers (parameters))
{
    nodes.fill (kClearedNode);
    // NaN never compares equal, so the first block converts every slot's gain.
    filterBankGainDb.fill (std::numeric_limits<float>::quiet_NaN());

    // Both spectra start at the -72 dB floor, so learning finds no peak above its -54 dB threshold
    // before the first frame.
    for (auto* analyser : { &inputAnalyzer, &outputAnalyzer })
        std::fill (std::begin (analyser->spectrumDb), std::end (analyser->spectrumDb), kSpectrumFloorDb);
}

KelvarisLumAudioProcessor::~KelvarisLumAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout KelvarisLumAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The IDs here must match the strings in cacheParameterPointers. Defaults worth knowing:
    // centerTarget index 1 (C4), steepness and resonance 0.55, mix at its maximum of 1.
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf ("bypass"), "Bypass", false),
                std::make_unique<juce::AudioParameterBool> (idOf ("holdSpectrum"), "Hold Spectrum", false),
                std::make_unique<juce::AudioParameterBool> (idOf ("noteSnap"), "Notes", false),
                std::make_unique<juce::AudioParameterBool> (idOf ("harmonicSnap"), "Harmonics", false),
                std::make_unique<juce::AudioParameterBool> (idOf ("midiFollow"), "MIDI Follow", false),
                std::make_unique<juce::AudioParameterChoice> (idOf ("rootNote"), "Root Note", rootNoteChoices(), 0),
                std::make_unique<juce::AudioParameterChoice> (idOf ("mode"), "Mode",
                                                              juce::StringArray { "Chromatic", "Major", "Minor",
                                                                                  "Pentatonic", "Whole Tone" },
                                                              0),
                std::make_unique<juce::AudioParameterChoice> (idOf ("centerTarget"), "Center",
                                                              juce::StringArray { "C3", "C4" }, 1),
                makeFloat ("freqOffsetSemitones", "Freq", -48.0f, 48.0f, 0.01f, 0.0f),
                makeFloat ("globalGainDb", "Output", -24.0f, 48.0f, 0.01f, 0.0f),
                makeFloat ("freqSpread", "Freq Spread", -1.0f, 1.0f, 0.001f, 0.0f),
                makeFloat ("stereoSpreadCents", "Stereo Spread", -70.0f, 70.0f, 0.01f, 0.0f),
                makeFloat ("steepness", "Steepness", 0.0f, 1.0f, 0.001f, 0.55f),
                makeFloat ("resonance", "Resonance", 0.0f, 1.0f, 0.001f, 0.55f),
                makeFloat ("noise", "Noise", 0.0f, 1.0f, 0.001f, 0.0f),
                std::make_unique<juce::AudioParameterChoice> (idOf ("noteGridFilter"), "Note Grid",
                                                              noteGridFilterNames(), 0),
                makeFloat ("mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f));

    return layout;
}

KelvarisLumAudioProcessor::CachedParameters
    KelvarisLumAudioProcessor::cacheParameterPointers (juce::AudioProcessorValueTreeState& tree)
{
    CachedParameters pointers;
    // A misspelt ID gets a null pointer from getRawParameterValue, which would only show when the
    // value is read.
    pointers.bypass = tree.getRawParameterValue ("bypass");
    pointers.holdSpectrum = tree.getRawParameterValue ("holdSpectrum");
    pointers.noteSnap = tree.getRawParameterValue ("noteSnap");
    pointers.harmonicSnap = tree.getRawParameterValue ("harmonicSnap");
    pointers.midiFollow = tree.getRawParameterValue ("midiFollow");
    pointers.rootNote = tree.getRawParameterValue ("rootNote");
    pointers.mode = tree.getRawParameterValue ("mode");
    pointers.noteGridFilter = tree.getRawParameterValue ("noteGridFilter");
    pointers.centerTarget = tree.getRawParameterValue ("centerTarget");
    pointers.freqOffsetSemitones = tree.getRawParameterValue ("freqOffsetSemitones");
    pointers.globalGainDb = tree.getRawParameterValue ("globalGainDb");
    pointers.mix = tree.getRawParameterValue ("mix");
    pointers.freqSpread = tree.getRawParameterValue ("freqSpread");
    pointers.stereoSpreadCents = tree.getRawParameterValue ("stereoSpreadCents");
    pointers.steepness = tree.getRawParameterValue ("steepness");
    pointers.resonance = tree.getRawParameterValue ("resonance");
    pointers.noise = tree.getRawParameterValue ("noise");
    return pointers;
}

//==============================================================================
const juce::String KelvarisLumAudioProcessor::getName() const { return "Kelvaris-LUM"; }

// Reported to the host as the ringing time after the input stops.
double KelvarisLumAudioProcessor::getTailLengthSeconds() const { return 0.35; }
bool KelvarisLumAudioProcessor::acceptsMidi() const { return true; }
bool KelvarisLumAudioProcessor::producesMidi() const { return false; }
bool KelvarisLumAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KelvarisLumAudioProcessor::createEditor()
{
    return new KelvarisLumAudioProcessorEditor (*this);
}

bool KelvarisLumAudioProcessor::hasEditor() const { return true; }

// One program that cannot be switched or renamed; the program calls below change nothing.
int KelvarisLumAudioProcessor::getNumPrograms() { return 1; }
int KelvarisLumAudioProcessor::getCurrentProgram() { return 0; }
void KelvarisLumAudioProcessor::setCurrentProgram (int) {}
const juce::String KelvarisLumAudioProcessor::getProgramName (int) { return {}; }
void KelvarisLumAudioProcessor::changeProgramName (int, const juce::String&) {}

bool KelvarisLumAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Input must match output, so mono in with stereo out is refused.
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void KelvarisLumAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Atomic because message-thread node edits read it through getSampleRateNow. A zero or
    // negative block size still gives one-sample buffers.
    currentSampleRate.store (sampleRate);
    currentBlockSize = samplesPerBlock > 0 ? samplesPerBlock : 1;

    // Capped at kMaxChannels (2) and at least 1, even for a layout with no outputs.
    const auto channels = juce::jlimit (1, kMaxChannels, getTotalNumOutputChannels());

    for (auto* work : { &dryBuffer, &filterInputBuffer, &wetBuffer })
        work->setSize (channels, currentBlockSize);

    // Symmetric Hann window over 2048 points, both ends 0, in single precision.
    analysisWindow[0] = 0.0f;

    for (int i = 1; i < kFftSize; ++i)
    {
        // 6.2831855f is 2π in single precision; i = kFftSize − 1 gives t = 2π, so the last point
        // is 0 like the first.
        const auto t = ((float) i * 6.2831855f) / (float) (kFftSize - 1);
        analysisWindow[i] = 0.5f - 0.5f * std::cos (t);
    }

    // Reset on every prepare, since a new sample rate changes each bin's frequency (sample rate /
    // kFftSize).
    resetAnalyzer (inputAnalyzer);
    resetAnalyzer (outputAnalyzer);
    resetSpectra();
    // Chooses the bank's kernel for this CPU once, and clears every filter state.
    filterBank.prepare (highestInstructionSet);
}

void KelvarisLumAudioProcessor::releaseResources()
{
    // The buffers shrink to nothing; prepareToPlay must run again before processing.
    for (auto* work : { &dryBuffer, &filterInputBuffer, &wetBuffer })
        work->setSize (0, 0);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host's factory; it takes ownership of the returned processor.
    return new KelvarisLumAudioProcessor();
}
