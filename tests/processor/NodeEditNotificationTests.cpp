/*
 * Checks when the processor tells its listeners that state outside the parameters changed: each
 * node-table edit that alters the table must report exactly once, while edits that change nothing,
 * and restoring a saved state, must report none. Each row's prepare runs before the counter is
 * attached, so setup edits are not counted; only the edit runs while it listens.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

#include <functional>

namespace
{
// Counts the processor's "state changed outside the parameters" reports, which hosts turn
// into a project that asks to be saved.
struct StateChangeCounter : juce::AudioProcessorListener
{
    // Only reports flagged as non-parameter state changes count; every other change report is
    // ignored.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++reports;
    }

    // Required by the listener interface; parameter changes are not counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    int reports = 0;
};

// Writes a -3 dB peak into bin 40 under the analyser's lock so learning has something to find; the
// rest of the spectrum stays as the fresh processor made it.
void plantPeak (KelvarisLumAudioProcessor& processor)
{
    const juce::SpinLock::ScopedLockType lock (processor.inputAnalyzer.lock);
    processor.inputAnalyzer.spectrumDb[40] = -3.0f;
}

struct EditCase
{
    const char* name;
    std::function<void (KelvarisLumAudioProcessor&)> prepare;
    std::function<void (KelvarisLumAudioProcessor&)> edit;
    int expectedReports;
};

void twoNodes (KelvarisLumAudioProcessor& p)
{
    p.addNode (110.0f, 0.0f);
    p.addNode (220.0f, 0.0f);
}

void fullTable (KelvarisLumAudioProcessor& p)
{
    for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
        p.addNode (100.0f + 10.0f * (float) i, 0.0f);
}

void nothing (KelvarisLumAudioProcessor&) {}

// Rows expecting zero either leave the table as it was (full table, inactive slot, no nodes, no
// peak) or restore a saved state, which must not make the host see an unsaved change.
const EditCase editCases[] {
    { "AddNode", nothing, [] (auto& p) { p.addNode (440.0f, 0.0f); }, 1 },
    { "SetNode", twoNodes, [] (auto& p) { p.setNode (1, 330.0f, 3.0f); }, 1 },
    { "RemoveNode", twoNodes, [] (auto& p) { p.removeNode (0); }, 1 },
    { "ClearNodes", twoNodes, [] (auto& p) { p.clearNodes(); }, 1 },
    { "Center", twoNodes, [] (auto& p) { p.transposeNodesToNote (60); }, 1 },
    { "Learn", plantPeak, [] (auto& p) { p.learnFromSpectrum (12); }, 1 },
    { "AddToAFullTable", fullTable, [] (auto& p) { p.addNode (440.0f, 0.0f); }, 0 },
    { "SetAnInactiveSlot", twoNodes, [] (auto& p) { p.setNode (5, 330.0f, 3.0f); }, 0 },
    { "RemoveAnInactiveSlot", twoNodes, [] (auto& p) { p.removeNode (5); }, 0 },
    { "CenterWithoutNodes", nothing, [] (auto& p) { p.transposeNodesToNote (60); }, 0 },
    { "LearnWithoutAPeak", nothing, [] (auto& p) { p.learnFromSpectrum (12); }, 0 },
    { "RestoreAState", nothing,
      [] (auto& p)
      {
          KelvarisLumAudioProcessor source;
          source.addNode (500.0f, 2.0f);
          juce::MemoryBlock block;
          source.getStateInformation (block);
          p.setStateInformation (block.getData(), (int) block.getSize());
      },
      0 },
};

class NodeEditNotification : public ::testing::TestWithParam<EditCase> {};

TEST_P (NodeEditNotification, TellsTheHostOnlyWhenTheUserChangedTheTable)
{
    KelvarisLumAudioProcessor processor;
    GetParam().prepare (processor);

    StateChangeCounter counter;
    processor.addListener (&counter);
    GetParam().edit (processor);
    processor.removeListener (&counter);

    EXPECT_EQ (counter.reports, GetParam().expectedReports);
}

INSTANTIATE_TEST_SUITE_P (Operations, NodeEditNotification, ::testing::ValuesIn (editCases),
                          [] (const ::testing::TestParamInfo<EditCase>& row) { return std::string (row.param.name); });
} // namespace
