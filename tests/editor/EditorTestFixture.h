#pragma once

#include <gtest/gtest.h>

#include "EditorTestAccess.h"

#include <cmath>
#include <memory>

namespace juce
{
// Readable rectangles in failure messages.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
} // namespace juce

/** A prepared processor with its editor, and audio fed to it from the test's own thread. */
class EditorWindowTest : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        processor = std::make_unique<KelvarisLumAudioProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);
        createEditor();
    }

    void TearDown() override
    {
        // The editor never outlives its processor.
        editor.reset();
        processor.reset();
    }

    void createEditor()
    {
        editor.reset (dynamic_cast<KelvarisLumAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        access = std::make_unique<KelvarisLumEditorTestAccess> (*editor);
    }

    /** Runs the message loop long enough for the timer's layout after a resize to have happened. */
    static void settleLayout() { juce::MessageManager::getInstance()->runDispatchLoopUntil (400); }

    /** Feeds the processor blocks of a stereo sine (amplitude 0 gives silence). */
    void feedSine (float hz, float amplitude, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blocks = (int) std::ceil (seconds * sampleRate / blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) sinePosition / sampleRate);
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
                ++sinePosition;
            }

            processor->processBlock (buffer, midi);
        }
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor->parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameterValue (const char* id) const
    {
        return processor->parameters.getRawParameterValue (id)->load();
    }

    std::unique_ptr<KelvarisLumAudioProcessor> processor;
    std::unique_ptr<KelvarisLumAudioProcessorEditor> editor;
    std::unique_ptr<KelvarisLumEditorTestAccess> access;
    std::int64_t sinePosition = 0;
};
