#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "editor/SpectrumComponent.h"
#include "gui/GuiConfig.h"
#include "resources/KelvarisLumGuiData.h"
#include "support/BusySpectrumScene.h"
#include "support/SpectrumFrameAsBefore.h"

namespace
{
// Where the editor at its design size places the view: at a fractional scale its origin falls
// between device pixels, as in the window.
const juce::Rectangle<int> viewInEditor { 5, 60, 915, 620 };
constexpr double framesPerSecond = 45.0;

KelvarisLum::GuiConfig embeddedGuiConfig()
{
    const auto text = juce::String::fromUTF8 (KelvarisLumGuiData::kelvarislum_gui_json,
                                              KelvarisLumGuiData::kelvarislum_gui_jsonSize);
    auto result = KelvarisLum::GuiConfig::loadFromJson (text);
    return result.ok ? std::move (result.config) : KelvarisLum::GuiConfig::createDefault();
}

/** One repaint of the spectrum view at the design size, where the editor places it. Arguments: the scale
    (physical pixels per view unit) in hundredths, and whether the view draws its frame (1) or the frame is
    drawn as before the view kept anything between paints, over the editor's background that the window then
    painted beneath the transparent view (0). */
void spectrumViewFrame (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    const auto cached = state.range (1) != 0;

    KelvarisLumAudioProcessor processor;
    KelvarisLumTesting::makeBusySpectrumScene (processor);

    const auto config = embeddedGuiConfig();
    KelvarisLumAudioProcessorEditor::SpectrumComponent view (processor, config);
    view.setBounds (viewInEditor);

    // The window's backing image on Linux is ARGB wherever the X server shares memory with the
    // program (a local display, Xvfb too), opaque window or not; RGB only without shared memory.
    juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) viewInEditor.getRight() * scale),
                        juce::roundToInt ((float) viewInEditor.getBottom() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    // As the framework paints a child: its bounds clip, its position becomes the origin.
    g.reduceClipRegion (viewInEditor);
    g.setOrigin (viewInEditor.getPosition());
    const KelvarisLumTesting::SpectrumFrameAsBefore asBefore (processor, config);
    const auto drawFrame = [&]
    {
        if (cached)
        {
            view.paint (g);
        }
        else
        {
            g.fillAll (config.colour ("background"));
            asBefore.paint (g, viewInEditor.getWidth(), viewInEditor.getHeight());
        }
    };

    // The first frame fills the cache and the kept storage; a steady display draws the others.
    drawFrame();
    const auto cpuStart = std::clock();

    for (auto _ : state)
    {
        drawFrame();
        benchmark::DoNotOptimize (target.getPixelAt (0, 0));
    }

    const auto cpuSeconds = (double) (std::clock() - cpuStart) / (double) CLOCKS_PER_SEC;
    const auto secondsPerFrame = cpuSeconds / (double) state.iterations();
    state.counters["ms_per_frame"] = secondsPerFrame * 1000.0;
    // The share of one core that drawing this frame 45 times a second takes.
    state.counters["core_share_at_45fps"] = secondsPerFrame * framesPerSecond;
    state.SetLabel (cached ? "cached" : "as before");
}
} // namespace

// Other builds share the machine: the fastest of several runs is the one least disturbed.
double fastest (const std::vector<double>& runs)
{
    return *std::min_element (runs.begin(), runs.end());
}

BENCHMARK (spectrumViewFrame)
    ->ArgNames ({ "scale_percent", "cached" })
    ->Repetitions (5)
    ->ComputeStatistics ("fastest", fastest)
    ->ReportAggregatesOnly (true)
    ->Args ({ 100, 0 })
    ->Args ({ 100, 1 })
    ->Args ({ 150, 0 })
    ->Args ({ 150, 1 })
    ->Args ({ 200, 0 })
    ->Args ({ 200, 1 })
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Fonts and the message manager of the framework's GUI side.
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
