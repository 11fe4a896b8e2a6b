#pragma once

#include "OfferedStates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

/** The two threads of a stress run: an audio thread that processes blocks without pause, and
    the message thread's script of everything a user and a host do meanwhile. The script is the
    same for the processor and for the CLAP layer; a target says how each step reaches them. */
namespace KelvarisLumStress
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr juce::int64 scriptSeed = 0x53545253;
constexpr int scriptSteps = 1000;

/** How the script reaches the effect; every call comes from the message thread. */
class StressTarget
{
public:
    virtual ~StressTarget() = default;

    /** The processor itself, for what its editor would do: node edits, learning, matching,
        parameter moves. */
    virtual Processor& processor() = 0;

    /** Restores the block; the answer, when the target gives one, says whether it took it. */
    virtual std::optional<bool> restore (const juce::MemoryBlock& block) = 0;
    virtual juce::MemoryBlock save() = 0;

    virtual void openEditor() = 0;
    virtual void closeEditor() = 0;
    virtual bool isEditorOpen() const = 0;

    /** Lets the message loop run its timers and events for a moment. */
    virtual void runMessageLoop() = 0;

    /** While held, no change of the host's own reaches the effect (a host loading a state). */
    virtual void holdHostChanges (bool) {}

    /** What the host does now and then besides processing (stopping and starting). */
    virtual void hostStep (juce::Random&) {}

    /** Returns once the audio thread has finished this many blocks more. */
    virtual void waitForAudio (int blocks) = 0;

    /** Ends the audio thread for good. */
    virtual void stopAudio() = 0;

    /** Blocks whose output held a sample that was not finite. */
    virtual int nonFiniteBlocks() const = 0;
};

/** Blocks processed one after another on a thread of their own until told to stop; every
    output sample is checked. */
class AudioThread
{
public:
    /** `processBlock` processes one block and returns false when its output was not finite. */
    explicit AudioThread (std::function<bool()> processBlock) : process (std::move (processBlock))
    {
        thread = std::thread ([this]
                              {
                                  while (! stopRequested.load())
                                  {
                                      if (! process())
                                          nonFiniteBlocks.fetch_add (1);

                                      blocksDone.fetch_add (1);
                                  }
                              });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopRequested.store (true);

        if (thread.joinable())
            thread.join();
    }

    void waitFor (int blocks) const
    {
        const auto target = blocksDone.load() + blocks;

        while (blocksDone.load() < target && ! stopRequested.load())
            std::this_thread::yield();
    }

    std::atomic<int> nonFiniteBlocks { 0 };
    std::atomic<std::int64_t> blocksDone { 0 };

private:
    std::function<bool()> process;
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};

/** Input for the audio thread: two tones and some noise, so that learning finds peaks. */
class TestSignal
{
public:
    float next (int channel)
    {
        const auto t = (double) (position / 2) / sampleRate;
        ++position;
        const auto tone = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                          + 0.2 * std::sin (juce::MathConstants<double>::twoPi * (channel == 0 ? 1250.0 : 2600.0) * t);
        return (float) tone + 0.05f * (noise.nextFloat() * 2.0f - 1.0f);
    }

private:
    std::int64_t position = 0;
    juce::Random noise { 99 };
};

inline bool isFinite (const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (samples[i]))
            return false;

    return true;
}

/** What a run did, so a test can tell that every kind of step happened. */
struct ScriptCounts
{
    int validRestores = 0, damagedRestores = 0, halfRestores = 0, wrongAnswers = 0;
    int nodeEdits = 0, learns = 0, parameterMoves = 0, matchRequests = 0, editorOpenings = 0, hostSteps = 0;
    juce::StringArray halfRestoreNames;
    juce::String firstHalfRestore;
};

/** A parameter moved as the editor moves it: one gesture around the new value. */
inline void moveParameter (Processor& processor, const char* id, float normalised)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

/** A restore between two saves, with nothing else of the message thread's between them (no
    message loop: the editor's timer may apply a finished match). */
inline void restoreAndJudge (StressTarget& target, const OfferedState& offer, ScriptCounts& counts)
{
    target.holdHostChanges (true);
    const auto before = target.save();
    const auto answer = target.restore (offer.block);
    const auto after = target.save();
    target.holdHostChanges (false);

    const auto valid = ! offer.whole.isEmpty();
    ++(valid ? counts.validRestores : counts.damagedRestores);

    if (answer.has_value() && *answer != valid)
        ++counts.wrongAnswers;

    if (! isWholeOutcome (offer, before, after))
    {
        if (counts.halfRestores++ == 0)
            counts.firstHalfRestore = offer.name + ": "
                                      + SavedContent::of (after).differenceFrom (SavedContent::of (valid ? offer.whole : before));

        counts.halfRestoreNames.addIfNotAlreadyThere (offer.name);
    }
}

/** The message thread's script: `steps` random steps from a fixed seed, each followed by at
    least one audio block, so the two threads always overlap. */
inline ScriptCounts runScript (StressTarget& target, const std::vector<OfferedState>& offers, int steps = scriptSteps)
{
    juce::Random random (scriptSeed);
    ScriptCounts counts;
    auto& processor = target.processor();

    for (int step = 0; step < steps; ++step)
    {
        const auto choice = random.nextInt (100);

        if (choice < 30)
        {
            restoreAndJudge (target, offers[(size_t) random.nextInt ((int) offers.size())], counts);
        }
        else if (choice < 55)
        {
            const auto index = random.nextInt (Processor::kMaxNodes);
            const auto hz = 20.0f + 15000.0f * random.nextFloat();
            const auto db = -30.0f + 60.0f * random.nextFloat();

            switch (random.nextInt (6))
            {
                case 0:  processor.addNode (hz, db); break;
                case 1:  processor.setNode (index, hz, db); break;
                case 2:  processor.removeNode (index); break;
                case 3:  processor.clearNodes(); break;
                case 4:  processor.transposeNodesToNote (48 + random.nextInt (24)); break;
                default:
                {
                    // What a click on a node does: select it.
                    const juce::SpinLock::ScopedLockType lock (processor.nodeLock);
                    processor.selectedNode = index;
                    break;
                }
            }

            ++counts.nodeEdits;
        }
        else if (choice < 60)
        {
            processor.learnFromSpectrum (12);
            ++counts.learns;
        }
        else if (choice < 80)
        {
            if (random.nextInt (4) == 0)
                for (auto* id : parameterIds)
                    moveParameter (processor, id, random.nextFloat());
            else
                moveParameter (processor, parameterIds[random.nextInt (17)], random.nextFloat());

            ++counts.parameterMoves;
        }
        else if (choice < 85)
        {
            processor.requestOutputMatch();
            ++counts.matchRequests;
        }
        else if (choice < 89)
        {
            if (target.isEditorOpen())
            {
                target.closeEditor();
            }
            else
            {
                target.openEditor();
                ++counts.editorOpenings;
            }
        }
        else if (choice < 91)
        {
            target.hostStep (random);
            ++counts.hostSteps;
        }
        else
        {
            target.runMessageLoop();
        }

        target.waitForAudio (1);
    }

    if (target.isEditorOpen())
        target.closeEditor();

    return counts;
}

/** Every kind of step happened, and every restore was whole. */
inline void expectAThoroughRun (const ScriptCounts& counts)
{
    EXPECT_EQ (counts.halfRestores, 0) << "half restores of: " << counts.halfRestoreNames.joinIntoString (", ")
                                       << "; the first: " << counts.firstHalfRestore;
    EXPECT_EQ (counts.wrongAnswers, 0) << "restores that answered other than they did";
    EXPECT_GT (counts.validRestores, 50);
    EXPECT_GT (counts.damagedRestores, 50);
    EXPECT_GT (counts.nodeEdits, 50);
    EXPECT_GT (counts.learns, 10);
    EXPECT_GT (counts.parameterMoves, 50);
    EXPECT_GT (counts.matchRequests, 10);
    EXPECT_GT (counts.editorOpenings, 5);
}

/** The whole run on a target: the script with the offered states, then the audio stopped and
    everything judged. */
inline ScriptCounts runAndJudge (StressTarget& target)
{
    juce::Random random (scriptSeed);
    const auto offers = makeOfferedStates (sampleRate, random);
    const auto counts = runScript (target, offers);
    target.stopAudio();

    EXPECT_EQ (target.nonFiniteBlocks(), 0);
    expectAThoroughRun (counts);
    return counts;
}
} // namespace KelvarisLumStress
