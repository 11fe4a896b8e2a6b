// The stress script straight on the processor: the test's main thread is the message thread,
// with the editor created, painted and destroyed on it.

#include <gtest/gtest.h>

#include "StressScript.h"

using namespace KelvarisLumStress;

namespace
{
class ProcessorTarget : public StressTarget
{
public:
    ProcessorTarget()
    {
        lum.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (256);
        audioThread = std::make_unique<AudioThread> ([this] { return processOneBlock(); });
    }

    ~ProcessorTarget() override
    {
        audioThread->stop();
        editor.reset();
    }

    Processor& processor() override { return lum; }

    std::optional<bool> restore (const juce::MemoryBlock& block) override
    {
        lum.setStateInformation (block.getData(), (int) block.getSize());
        return std::nullopt;
    }

    juce::MemoryBlock save() override { return savedState (lum); }

    void openEditor() override
    {
        editor.reset (lum.createEditor());
        runMessageLoop();
        // Painting reads the spectra and the nodes while the audio thread writes them.
        editor->createComponentSnapshot (editor->getLocalBounds());
    }

    void closeEditor() override { editor.reset(); }
    bool isEditorOpen() const override { return editor != nullptr; }

    // About as long as one tick of the editor's timer.
    void runMessageLoop() override { juce::MessageManager::getInstance()->runDispatchLoopUntil (15); }

    void waitForAudio (int blocks) override { audioThread->waitFor (blocks); }

    int nonFiniteBlocks() const override { return audioThread->nonFiniteBlocks.load(); }
    void stopAudio() override { audioThread->stop(); }

private:
    // The audio thread's side.
    bool processOneBlock()
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, signal.next (c));

        midi.clear();

        if (random.nextInt (40) == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (48), (juce::uint8) 100), 0);

        lum.processBlock (buffer, midi);
        return isFinite (buffer.getReadPointer (0), blockSize) && isFinite (buffer.getReadPointer (1), blockSize);
    }

    Processor lum;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // Audio thread only.
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    TestSignal signal;
    juce::Random random { 7 };

    std::unique_ptr<AudioThread> audioThread;
};
} // namespace

TEST (ProcessorStress, AudioKeepsPlayingWhileTheMessageThreadRestoresEditsAndOpensTheEditor)
{
    ProcessorTarget target;
    runAndJudge (target);
}
