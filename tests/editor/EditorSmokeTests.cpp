/*
 * Runs the editor's built-in smoke test on a healthy editor and on editors broken in three ways,
 * checking what it returns and the error text it writes.
 */
#include "EditorTestFixture.h"

#include <functional>

TEST_F (EditorWindowTest, SmokeTestPassesAndLeavesTheNodeTableAsItWas)
{
    // A passing run leaves the error string untouched and removes the node it added.
    juce::String error ("untouched");
    EXPECT_TRUE (editor->runSmokeTest (error));
    EXPECT_EQ (error, juce::String ("untouched"));
    EXPECT_EQ (processor->countActiveNodes(), 0);
}

TEST_F (EditorWindowTest, SmokeTestNamesTheFirstFailure)
{
    const struct
    {
        const char* name;
        std::function<void (KelvarisLumAudioProcessorEditor&, KelvarisLumAudioProcessor&)> breakIt;
        const char* message;
    } cases[] = {
        { "window narrower than the minimum", [] (auto& e, auto&) { e.setSize (899, 740); }, "editor size below minimum" },
        { "window lower than the minimum", [] (auto& e, auto&) { e.setSize (1180, 559); }, "editor size below minimum" },
        { "node table full",
          [] (auto&, auto& p)
          {
              // Filling all kMaxNodes slots leaves no room for the smoke test's own node.
              for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
                  p.addNode (100.0f + 10.0f * (float) i, 0.0f);
          },
          "could not add smoke-test node" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a new editor and an empty node table, so one breakage does not
        // carry into the next.
        editor.reset();
        processor->clearNodes();
        createEditor();
        c.breakIt (*editor, *processor);

        juce::String error;
        EXPECT_FALSE (editor->runSmokeTest (error));
        EXPECT_EQ (error, juce::String (c.message));
    }
}
