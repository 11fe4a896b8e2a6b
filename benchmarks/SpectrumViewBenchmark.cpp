#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "editor/SpectrumComponent.h"
#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"
#include "support/BusySpectrumScene.h"
#include "support/LinuxWindowReplay.h"
#include "support/SpectrumFrameAsBefore.h"

namespace
{
constexpr double framesPerSecond = 45.0;
constexpr int framesRecorded = 24;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum class Repaint
{
    asBefore = 0, // the whole view each frame, every shape drawn through the framework's plain calls
    whole = 1,    // the whole view each frame, as the timer asked before
    changed = 2   // only what changed, as the timer asks now
};

KelvarisLum::GuiConfig embeddedGuiConfig()
{
    const auto text = juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json,
                                              KelvarisLumGuiData::kelvarislum_gui_jsonSize);
    auto result = KelvarisLum::GuiConfig::loadFromJson (text);
    return result.ok ? std::move (result.config) : KelvarisLum::GuiConfig::createDefault();
}

/** The audio between two frames of the sequence: a tone gliding over noise, so that both traces
    move over the whole axis as a live input's do; the same for every run. */
std::vector<juce::AudioBuffer<float>> recordSequence()
{
    std::vector<juce::AudioBuffer<float>> chunks;
    juce::Random random (11);
    std::int64_t position = 0;

    for (int frame = 0; frame < framesRecorded; ++frame)
    {
        juce::AudioBuffer<float> chunk (2, 2048);
        const auto hz = 110.0 * std::pow (2.0, (double) frame / 4.0);

        for (int i = 0; i < chunk.getNumSamples(); ++i, ++position)
        {
            const auto tone = 0.3 * std::sin (juce::MathConstants<double>::twoPi * hz * (double) position / sampleRate);
            const auto sample = (float) tone + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            chunk.setSample (0, i, sample);
            chunk.setSample (1, i, sample);
        }

        chunks.push_back (std::move (chunk));
    }

    return chunks;
}

void feed (KelvarisLumAudioProcessor& processor, const juce::AudioBuffer<float>& chunk)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < chunk.getNumSamples(); start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, chunk, c, start, blockSize);

        processor.processBlock (block, midi);
    }
}

/** The window of the editor as it drew before anything was kept: the editor's background under
    a transparent view that draws everything at every paint. */
struct WindowAsBefore : juce::Component
{
    struct View : juce::Component
    {
        View (KelvarisLumAudioProcessor& p, const KelvarisLum::GuiConfig& c) : frame (p, c) {}
        void paint (juce::Graphics& g) override { frame.paint (g, getWidth(), getHeight()); }
        KelvarisLumTesting::SpectrumFrameAsBefore frame;
    };

    WindowAsBefore (KelvarisLumAudioProcessor& p, const KelvarisLum::GuiConfig& c, juce::Rectangle<int> size,
                    juce::Rectangle<int> viewBounds)
        : config (c), view (p, c)
    {
        setBounds (size);
        addAndMakeVisible (view);
        view.setBounds (viewBounds);
    }

    void paint (juce::Graphics& g) override { g.fillAll (config.colour ("background")); }

    const KelvarisLum::GuiConfig& config;
    View view;
};

/** The spectrum view's frames over a recorded sequence of analyser frames, in the editor's
    window painted as the Linux window paints it (one ARGB image per pass, every repainted
    rectangle cleared, then painted). Arguments: the display scale in hundredths and how the
    view is repainted (Repaint). Only the repaint and the pass are timed, not the audio that
    moves the analysers between frames. */
void spectrumViewFrames (benchmark::State& state)
{
    const auto scale = (double) state.range (0) / 100.0;
    const auto repaint = (Repaint) state.range (1);

    KelvarisLumAudioProcessor processor;
    KelvarisLumTesting::makeBusySpectrumScene (processor);
    KelvarisLumAudioProcessorEditor editor (processor);
    processor.analysisEnabled.store (true);

    const auto children = editor.getChildren();
    const auto found = std::find_if (children.begin(), children.end(), [] (juce::Component* c)
                                     { return dynamic_cast<KelvarisLumAudioProcessorEditor::SpectrumComponent*> (c) != nullptr; });
    auto& spectrum = dynamic_cast<KelvarisLumAudioProcessorEditor::SpectrumComponent&> (**found);
    const auto config = embeddedGuiConfig();
    WindowAsBefore before (processor, config, editor.getBounds(), spectrum.getBounds());

    juce::Component& window = repaint == Repaint::asBefore ? static_cast<juce::Component&> (before) : editor;
    LinuxWindowReplay replay (window, scale, false);
    replay.paintPending();

    const auto sequence = recordSequence();
    size_t next = 0;
    double seconds = 0.0;
    std::int64_t frames = 0;
    const auto cleared = replay.clearedPixels;

    for (auto _ : state)
    {
        feed (processor, sequence[next]);
        next = (next + 1) % sequence.size();

        const auto start = std::chrono::steady_clock::now();

        if (repaint == Repaint::asBefore)
            before.view.repaint();
        else if (repaint == Repaint::whole)
            spectrum.repaint();
        else
            spectrum.repaintWhatChanged();

        replay.paintPending();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        seconds += elapsed.count();
        ++frames;
    }

    const auto windowPixels = (double) ((window.getLocalBounds().toDouble() * scale).getSmallestIntegerContainer().getWidth()
                                        * (window.getLocalBounds().toDouble() * scale).getSmallestIntegerContainer().getHeight());
    const auto secondsPerFrame = seconds / (double) std::max<std::int64_t> (frames, 1);
    state.counters["ms_per_frame"] = secondsPerFrame * 1000.0;
    // The share of one core that drawing these frames 45 times a second takes.
    state.counters["core_share_at_45fps"] = secondsPerFrame * framesPerSecond;
    // The part of the window that the framework clears (and the view then paints) in a frame.
    state.counters["window_share_cleared"] = (double) (replay.clearedPixels - cleared) / (double) std::max<std::int64_t> (frames, 1) / windowPixels;
    state.SetLabel (repaint == Repaint::asBefore ? "as before" : repaint == Repaint::whole ? "whole view" : "changed only");
}
} // namespace

// Other builds share the machine: the fastest of several runs is the one least disturbed.
double fastest (const std::vector<double>& runs)
{
    return *std::min_element (runs.begin(), runs.end());
}

BENCHMARK (spectrumViewFrames)
    ->ArgNames ({ "scale_percent", "repaint" })
    ->Repetitions (5)
    ->ComputeStatistics ("fastest", fastest)
    ->ReportAggregatesOnly (true)
    ->UseManualTime()
    ->ArgsProduct ({ { 100, 150, 200 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMillisecond);
