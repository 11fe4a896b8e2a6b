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

        // The test's ticks are the only ones: the editor's own timer, let in whenever a test
        // serves the message loop, would find an editor in no window hidden and stop the
        // analysers at a moment that depends on the machine's load.
        editor->stopTimer();
    }

    /** Brings the layout to rest before a tick the test looks at. A tick that finds a layout
        pending lays out and does nothing else, and the window server can resize an editor on the
        desktop with an event that comes late, at no moment a test could foresee (more so on a
        busy machine). So the window server's events are let in, and a layout they or the test
        left pending is carried out by a tick of its own, on the test's clock; the next tick is
        then an ordinary one. */
    void settleLayout()
    {
        serve();

        if (! access->layoutPending())
            return;

        // The first moment the layout may run, unless the test's clock is already past it.
        const auto layoutMs = access->lastResize() + layoutSettleMs;

        if ((std::int32_t) (layoutMs - nowMs) > 0)
            nowMs = layoutMs;

        access->tick (nowMs);
        serve();
    }

    /** One tick of the editor's timer, 22 ms after the last on the test's clock, as an ordinary
        tick (see settleLayout); what it asks to be drawn is drawn before this returns. */
    void tick()
    {
        settleLayout();
        nowMs += 22;
        access->tick (nowMs);
        serve();
    }

    /** Lets the window server's events in, then draws what the editor's window still has to
        draw, so that what a test counts afterwards starts from a window with nothing pending. */
    virtual void serve()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        if (auto* peer = editor->getPeer())
            peer->performAnyPendingRepaintsNow();
    }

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

    static constexpr juce::uint32 layoutSettleMs = 150;

    std::unique_ptr<KelvarisLumAudioProcessor> processor;
    std::unique_ptr<KelvarisLumAudioProcessorEditor> editor;
    std::unique_ptr<KelvarisLumEditorTestAccess> access;
    std::int64_t sinePosition = 0;
    // The test's clock for the editor's ticks.
    juce::uint32 nowMs = juce::Time::getMillisecondCounter();
};

/** The editor embedded in a host's window on the desktop, as a plug-in wrapper embeds it, laid
    out and on screen, with its timer ticked by the test alone. */
class EditorOnScreenTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();

        // Beside the pointer, never under it: windows of other tests coming and going under the
        // pointer would send the children mouse events, and hovered controls repaint.
        const auto pointer = juce::Desktop::getMousePosition();
        hostWindow.setBounds (pointer.x + 20, 0, editor->getWidth(), editor->getHeight());
        hostWindow.addToDesktop (0); // no title bar: Xvfb runs without a window manager
        hostWindow.setVisible (true);
        editor->addToDesktop (0, hostWindow.getWindowHandle());
        editor->setVisible (true);
        tick();
    }

    void serve() override
    {
        EditorWindowTest::serve();

        if (auto* peer = hostWindow.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    /** Audio for one new analyser frame at least, then one tick. */
    void tickWithAudio()
    {
        feedSine (440.0f, 0.3f, 0.05);
        tick();
    }

    juce::Component hostWindow;
};
