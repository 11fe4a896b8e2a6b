#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "Musical.h"
#include "Node.h"
#include "NodeFrequencyRule.h"
#include "dsp/ResonatorBank.h"

/** The effect: a bank of up to 32 resonant band-pass nodes with noise, spread,
    stereo detune, MIDI follow, two spectrum analysers and an output-level match.

    The processor's concerns live in files of their own: lifecycle and parameters
    (PluginProcessor.cpp), the node table (NodeTable.cpp), block processing and the
    filter bank (BlockProcessing.cpp), the analysers (SpectrumAnalyzer.cpp), the
    output match (OutputMatch.cpp), learning (Learning.cpp) and the saved state
    (SavedState.cpp).
*/
class KelvarisLumAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kMaxNodes = 32;
    static constexpr int kMaxChannels = 2;
    static constexpr int kMaxStages = 4;

    static constexpr int kFftOrder = 11;
    static constexpr int kFftSize = 1 << kFftOrder;
    static constexpr int kSpectrumBins = kFftSize / 2;
    static constexpr float kSpectrumFloorDb = -72.0f;

    using NodeArray = std::array<Node, kMaxNodes>;

    /** One analyser: mono frames of 2048 samples turned into 1024 smoothed dB values. */
    class SpectrumAnalyzerState
    {
    public:
        SpectrumAnalyzerState();

        juce::dsp::FFT fft { kFftOrder };
        float fifo[kFftSize] {};
        float fftData[2 * kFftSize] {};
        float spectrumDb[kSpectrumBins] {};
        int fifoIndex = 0;
        mutable juce::SpinLock lock;
        std::atomic<std::uint64_t> frameCounter { 0 };

        JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyzerState)
    };

    KelvarisLumAudioProcessor();
    ~KelvarisLumAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** setStateInformation, telling whether the block qualified (one that does not changes
        nothing): for a loader that must answer its host without reading the block twice. */
    bool restoreState (const void* data, int sizeInBytes);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //============================================================================== node table
    static float clampNodeFrequency (float hz, double sampleRate);
    int addNode (float hz, float gainDb);
    bool setNode (int index, float hz, float gainDb);
    bool removeNode (int index);
    void clearNodes();
    void transposeNodesToNote (int midiNote);
    int countActiveNodes() const;
    NodeArray copyNodes() const;
    float getLowestNodeFrequency() const;
    /** The lowest frequency among the active nodes of `table`, 0 when none is active. */
    static float lowestActiveFrequency (const NodeArray& table);

    //============================================================================== filter bank
    void requestFilterReset();
    float getGlobalSemitoneOffset() const;
    float getEffectiveNodeFrequency (const Node& node, int nodeIndex, bool positiveDetune) const;
    /** The values besides the node that decide where it sounds, as they stand now. */
    NodeFrequencyInputs currentNodeFrequencyInputs (float lowestHz) const;

    //============================================================================== analysers
    void copySpectrumDb (const SpectrumAnalyzerState& state, std::vector<float>& out) const;
    std::uint64_t getSpectrumVersion() const;

    //============================================================================== output match
    void requestOutputMatch();
    bool isOutputMatchBusy() const;
    bool takeOutputMatchResult (float& gainDb, bool& failed);

    //============================================================================== learning
    void learnFromSpectrum (int maxNodes);

    //==============================================================================
    // Members below are declared in construction order. The ones the editor, the smoke
    // tests and the tests read directly are public; every access to `nodes` and
    // `selectedNode` holds `nodeLock`.
    juce::AudioProcessorValueTreeState parameters;

private:
    // Raw (unnormalised) current values of the parameters, one per ID. Fetched once, in the
    // constructor: the parameter objects never change, and the audio thread reads these
    // pointers while the message thread restores states.
    struct CachedParameters
    {
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* holdSpectrum = nullptr;
        std::atomic<float>* noteSnap = nullptr;
        std::atomic<float>* harmonicSnap = nullptr;
        std::atomic<float>* midiFollow = nullptr;
        std::atomic<float>* rootNote = nullptr;
        std::atomic<float>* mode = nullptr;
        std::atomic<float>* noteGridFilter = nullptr;
        std::atomic<float>* centerTarget = nullptr;
        std::atomic<float>* freqOffsetSemitones = nullptr;
        std::atomic<float>* globalGainDb = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* freqSpread = nullptr;
        std::atomic<float>* stereoSpreadCents = nullptr;
        std::atomic<float>* steepness = nullptr;
        std::atomic<float>* resonance = nullptr;
        std::atomic<float>* noise = nullptr;
    };

    /** Everything one slot's band-pass coefficients follow from; equal inputs give equal
        coefficients (`==` on floats: a NaN never matches, so it is worked out again). */
    struct SlotCoefficientInputs
    {
        NodeFrequencyInputs block;
        float nodeHz;
        float q;

        bool operator== (const SlotCoefficientInputs& other) const;
    };

    static CachedParameters cacheParameterPointers (juce::AudioProcessorValueTreeState& tree);

    // Called after every edit of the node table made through the operations above (on the
    // message thread); a state restore is no edit and does not call it.
    void notifyNodeTableEdited();

    // block processing
    void resetFilters();
    float nextPinkSample (int channel);
    void followMidi (const juce::MidiBuffer& midi);
    void prepareWorkBuffers (const juce::AudioBuffer<float>& buffer, int channels, int numSamples);
    void addPinkNoise (int channels, int numSamples);
    void finishUnfilteredBlock (const juce::AudioBuffer<float>& buffer, int channels, int numSamples, bool analyse, bool hold);
    void renewCoefficients (const NodeArray& snapshot, float q);
    void runFilterBank (const NodeArray& snapshot, int stageCount, float stageGain, int channels, int numSamples);

    // analysers
    void captureSpectrum (SpectrumAnalyzerState& state, const juce::AudioBuffer<float>& buffer, bool hold);
    void resetAnalyzer (SpectrumAnalyzerState& state);
    void resetSpectra();
    void updateHoldState (bool hold);

    // output match
    void startOutputMatch();
    void accumulateOutputMatch (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>* wet,
                                float normalisation, int numChannels, int numSamples);
    void finishOutputMatch();

    double getSampleRateNow() const { return currentSampleRate.load (std::memory_order_relaxed); }

    const CachedParameters param;

public:
    mutable juce::SpinLock nodeLock;
    NodeArray nodes;
    int selectedNode = -1;

private:
    KelvarisLum::Dsp::ResonatorBank filterBank;
    // The inputs each active slot's coefficients were last worked out from.
    std::array<std::optional<SlotCoefficientInputs>, kMaxNodes> coefficientInputs;
    // What the bank was last asked for; a slot's gain is converted again only when its dB
    // value changed (NaN at first, which matches nothing).
    KelvarisLum::Dsp::ResonatorBlock filterBankBlock;
    std::array<float, kMaxNodes> filterBankGainDb;
    // The widest instruction set the filter bank may use; the tests lower it to run the baseline.
    KelvarisLum::Dsp::InstructionSet highestInstructionSet = KelvarisLum::Dsp::InstructionSet::avx2;

    juce::AudioBuffer<float> dryBuffer, filterInputBuffer, wetBuffer;

public:
    std::atomic<double> currentSampleRate { 44100.0 };

private:
    int currentBlockSize = 512;
    std::atomic<int> lastMidiNote { -1 };

public:
    SpectrumAnalyzerState inputAnalyzer, outputAnalyzer;

private:
    float analysisWindow[kFftSize] {};

public:
    // Set by the editor while it exists: the analysers are fed only then.
    std::atomic<bool> analysisEnabled { false };

private:
    bool lastHoldState = false;

    std::uint32_t noiseSeeds[kMaxChannels] { 0x12345678u, 0x87654321u };
    float pinkState[kMaxChannels][7] {};

    std::atomic<bool> matchRequested { false };
    std::atomic<bool> matchRunning { false };
    std::atomic<bool> matchDone { false };
    std::atomic<bool> matchFailed { false };
    float matchedGainDb = 0.0f;
    double matchDrySumSquares = 0.0;
    double matchWetSumSquares = 0.0;
    std::int64_t matchSampleCount = 0;
    std::int64_t matchSamplesRemaining = 0;
    // Each request gets a number; a result is handed out only for the latest request, so a
    // window that was finishing while a new request came in cannot pass for the new one.
    std::atomic<std::uint32_t> matchRequestNumber { 0 };
    std::uint32_t matchWindowNumber = 0;
    std::atomic<std::uint32_t> matchResultNumber { 0 };

    std::atomic<bool> filterResetRequested { false };

    friend struct KelvarisLumProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvarisLumAudioProcessor)
};
