#pragma once

/** What decides where the nodes sound besides each node itself: the same for every node of a
    block, so block processing reads it once. */
struct NodeFrequencyInputs
{
    float lowestHz;          // the lowest active node frequency, 0 when there is none
    float freqSpread;        // raw "freqSpread"
    float semitones;         // the global semitone offset, MIDI follow included
    float stereoSpreadCents; // raw "stereoSpreadCents"
    double sampleRate;

    /** Field by field with `==` on floats: a NaN never matches. */
    bool operator== (const NodeFrequencyInputs& other) const noexcept
    {
        return lowestHz == other.lowestHz && freqSpread == other.freqSpread && semitones == other.semitones
            && stereoSpreadCents == other.stereoSpreadCents && sampleRate == other.sampleRate;
    }
};

/** The rule that turns a node of the table into the frequency at which it sounds on one side:
    spread around the lowest node, transposition, stereo detune by slot, clamp. The values
    shared by all nodes are worked out once, so one rule serves a whole block; the editor's
    single look-ups use it too, so the rule exists once. */
class NodeFrequencyRule
{
public:
    explicit NodeFrequencyRule (const NodeFrequencyInputs& inputs);

    /** The sounding frequency of a node at `nodeHz` standing in slot `nodeIndex`, on the
        positive (channel 1) or negative (channel 0) detune side. */
    float operator() (float nodeHz, int nodeIndex, bool positiveDetune) const
    {
        return detuned (spreadAndTransposed (nodeHz), nodeIndex, positiveDetune);
    }

    /** The part of the rule that both sides share. */
    float spreadAndTransposed (float nodeHz) const;

    /** The rest: the side's detune and the clamp. */
    float detuned (float spreadAndTransposedHz, int nodeIndex, bool positiveDetune) const;

private:
    float lowestHz;
    float spread;
    float transposition;
    float stereoSpreadCents;
    double sampleRate;
};
