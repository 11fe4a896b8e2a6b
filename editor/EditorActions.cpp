/*
 * Editor handlers that learn, clear and transpose nodes, start an output match, and keep the
 * status line current. Each node action calls the processor, repaints the spectrum view and
 * refreshes the status text. A message set by showTemporaryStatus replaces the status line until
 * its deadline on the millisecond counter has passed. After that, the line describes the selected
 * node, which is read under the processor's node lock. updateMatchState applies a finished match's
 * gain to the global gain parameter and shows the match button as disabled while a match is busy.
 */
#include "PluginEditor.h"

#include "SpectrumComponent.h"
#include "ValueFormat.h"

using KelvarisLum::ValueFormat::formatDb;
using KelvarisLum::ValueFormat::formatHz;
using KelvarisLum::ValueFormat::formatNoteLabel;

namespace
{
constexpr int learnedNodeLimit = 12;

constexpr juce::uint32 matchStartedStatusMs = 5200;
constexpr juce::uint32 matchResultStatusMs = 2400;
// No temporary text is ever shown longer than this.
constexpr juce::uint32 longestStatusMs = matchStartedStatusMs;

const char* const busyMatchText = "Match...";
const char* const separator = "  |  ";

/** Whether a deadline on the millisecond counter still lies ahead. The counter wraps after
    2^32 ms, so the two values are compared by their signed distance, and a distance beyond the
    longest temporary text means the deadline is long past rather than far ahead. */
bool isBeforeDeadline (juce::uint32 nowMs, juce::uint32 deadlineMs)
{
    // Example: with the deadline at 100 and the counter wrapped from 4294967200, the difference is
    // 196, so the deadline still lies ahead; ten milliseconds after the deadline the difference is
    // -10, so it has passed.
    const auto remaining = (std::int32_t) (deadlineMs - nowMs);
    return remaining > 0 && remaining <= (std::int32_t) longestStatusMs;
}
} // namespace

void KelvarisLumAudioProcessorEditor::learnNodes()
{
    processorRef.learnFromSpectrum (learnedNodeLimit);
    spectrumView->repaint();
    updateStatusText();
}

void KelvarisLumAudioProcessorEditor::clearAllNodes()
{
    processorRef.clearNodes();
    spectrumView->repaint();
    updateStatusText();
}

void KelvarisLumAudioProcessorEditor::centerNodes()
{
    // The octave of the root: C3 (MIDI 48) or C4 (MIDI 60).
    const auto octaveStart = centerTargetCombo.getSelectedItemIndex() == 0 ? 48 : 60;
    processorRef.transposeNodesToNote (rootCombo.getSelectedItemIndex() + octaveStart);
    spectrumView->repaint();
    updateStatusText();
}

void KelvarisLumAudioProcessorEditor::startOutputMatch()
{
    processorRef.requestOutputMatch();
    showTemporaryStatus ("Matching output for 5 seconds...", matchStartedStatusMs, juce::Time::getMillisecondCounter());
    updateMatchState();
    updateStatusText();
}

void KelvarisLumAudioProcessorEditor::showTemporaryStatus (const juce::String& text, juce::uint32 durationMs,
                                                           juce::uint32 nowMs)
{
    statusOverrideText = text;
    // Kept wrapped to 32 bits so that it lines up with the unsigned counter when it is cast back
    // for isBeforeDeadline.
    statusOverrideUntilMs = (std::int64_t) (juce::uint32) (nowMs + durationMs);
}

void KelvarisLumAudioProcessorEditor::updateMatchState()
{
    auto gainDb = 0.0f;
    auto failed = false;

    // gainDb and failed are read only when a result is actually taken; otherwise only the button
    // state is refreshed.
    if (processorRef.takeOutputMatchResult (gainDb, failed))
    {
        const auto nowMs = juce::Time::getMillisecondCounter();

        if (failed)
        {
            showTemporaryStatus ("Match needs wet signal", matchResultStatusMs, nowMs);
        }
        else
        {
            // One gesture, so the host records the match as a single automation change.
            if (auto* gain = processorRef.parameters.getParameter ("globalGainDb"))
            {
                gain->beginChangeGesture();
                // The parameter takes a normalised value, so the matched dB figure is converted
                // through the parameter's own range.
                gain->setValueNotifyingHost (gain->convertTo0to1 (gainDb));
                gain->endChangeGesture();
            }

            showTemporaryStatus ("Output matched: " + formatDb (gainDb), matchResultStatusMs, nowMs);
        }
    }

    const auto busy = processorRef.isOutputMatchBusy();
    matchButton.setButtonText (busy ? juce::String (busyMatchText) : guiConfig.component ("match").label);
    matchButton.setEnabled (! busy);
}

void KelvarisLumAudioProcessorEditor::updateStatusText()
{
    updateStatusTextAt (juce::Time::getMillisecondCounter());
}

void KelvarisLumAudioProcessorEditor::updateStatusTextAt (juce::uint32 nowMs)
{
    if (statusOverrideText.isNotEmpty() && isBeforeDeadline (nowMs, (juce::uint32) statusOverrideUntilMs))
    {
        statusLabel.setText (statusOverrideText, juce::dontSendNotification);
        // -2 never equals a real selection (-1 or a node index), so the first update after the
        // message expires always rewrites the label.
        statusNodeIndex = -2;
        return;
    }

    auto selected = -1;
    auto node = kClearedNode;

    {
        const juce::SpinLock::ScopedLockType lock (processorRef.nodeLock);

        // The index is range-checked before it is used, and an inactive node counts as no
        // selection.
        if (processorRef.selectedNode >= 0 && processorRef.selectedNode < KelvarisLumAudioProcessor::kMaxNodes
            && processorRef.nodes[(size_t) processorRef.selectedNode].active)
        {
            selected = processorRef.selectedNode;
            node = processorRef.nodes[(size_t) selected];
        }
    }

    // The label is rewritten only when the selection, frequency or gain changed, which avoids
    // setting the same text on every update.
    if (selected == statusNodeIndex && node.frequencyHz == statusNode.frequencyHz && node.gainDb == statusNode.gainDb)
        return;

    statusNodeIndex = selected;
    statusNode = node;

    if (selected < 0)
    {
        statusLabel.setText ("No node selected  |  Left click: add/select  |  Drag: tune  |  Shift: gain  |  Alt: freq  |  Right click: remove",
                             juce::dontSendNotification);
        return;
    }

    statusLabel.setText ("Node " + juce::String (selected + 1) + separator + formatHz (node.frequencyHz)
                             + separator + formatDb (node.gainDb) + separator + formatNoteLabel (node.frequencyHz),
                         juce::dontSendNotification);
}
