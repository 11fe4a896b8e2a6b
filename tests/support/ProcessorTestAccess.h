#pragma once

#include "processor/PluginProcessor.h"

/** The tests' window onto the processor's audio-thread state. */
struct KelvarisLumProcessorTestAccess
{
    explicit KelvarisLumProcessorTestAccess (KelvarisLumAudioProcessor& p) : processor (p) {}

    juce::AudioBuffer<float>& dryBuffer() { return processor.dryBuffer; }
    juce::AudioBuffer<float>& filterInputBuffer() { return processor.filterInputBuffer; }
    juce::AudioBuffer<float>& wetBuffer() { return processor.wetBuffer; }
    int currentBlockSize() const { return processor.currentBlockSize; }
    const float* analysisWindow() const { return processor.analysisWindow; }
    int lastMidiNote() const { return processor.lastMidiNote.load(); }
    float nextPinkSample (int channel) { return processor.nextPinkSample (channel); }
    const KelvarisLum::Dsp::BandPassCoefficients& coefficients (int slot, int side) const
    {
        return processor.filterBank.getCoefficients (slot, side);
    }

    /** Lets the filter bank use no set above `highest` from the next prepareToPlay on. */
    void limitInstructionSet (KelvarisLum::Dsp::InstructionSet highest) { processor.highestInstructionSet = highest; }
    KelvarisLum::Dsp::InstructionSet instructionSet() const { return processor.filterBank.getInstructionSet(); }
    bool filterResetPending() const { return processor.filterResetRequested.load(); }

    // The audio thread's side of the output match, one step at a time, so a test can place
    // a message-thread call between two of them.
    bool takeMatchRequest() { return processor.matchRequested.exchange (false); }
    void startOutputMatch() { processor.startOutputMatch(); }
    void accumulateOutputMatch (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>* wet,
                                float normalisation, int numChannels, int numSamples)
    {
        processor.accumulateOutputMatch (dry, wet, normalisation, numChannels, numSamples);
    }

    KelvarisLumAudioProcessor& processor;
};
