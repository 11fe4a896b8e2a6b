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
    juce::dsp::IIR::Filter<float>& filter (int slot, int side, int stage) { return processor.filterBank[slot][side][stage]; }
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
