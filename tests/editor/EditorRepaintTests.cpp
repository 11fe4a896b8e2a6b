#include "EditorTestFixture.h"

namespace
{
/** Counts the repaints a component asks for: the framework tells a component's cached image
    of every repaint before it passes the request on to the window. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& counter) : count (counter) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

    int& count;
};

const char* const knobIds[] = { "freqOffset", "gain", "mix", "freqSpread", "stereoSpread", "steepness", "resonance", "noise" };

/** The editor on screen, with audio moving the analysers between ticks of its timer. */
class EditorRepaints : public EditorOnScreenTest
{
protected:
    void SetUp() override
    {
        EditorOnScreenTest::SetUp();
        processor->addNode (440.0f, 0.0f);
        tickWithAudio();

        count ("status");
        count ("match");

        for (const auto* id : knobIds)
            count (id);

        // Installing a counter repaints its component once.
        for (auto& entry : repaints)
            entry.second = 0;
    }

    void count (const char* id)
    {
        auto* component = access->child (id);
        ASSERT_NE (component, nullptr) << id;
        component->setCachedComponentImage (new RepaintCounter (repaints[id]));
    }

    int knobRepaints() const
    {
        int total = 0;

        for (const auto* id : knobIds)
            total += repaints.at (id);

        return total;
    }

    std::map<std::string, int> repaints;
};

TEST_F (EditorRepaints, TicksWithNewSpectraLeaveStatusLineAndKnobsAlone)
{
    const auto before = processor->getSpectrumVersion();

    for (int tick = 0; tick < 10; ++tick)
        tickWithAudio();

    ASSERT_NE (processor->getSpectrumVersion(), before);
    EXPECT_EQ (repaints["status"], 0);
    EXPECT_EQ (repaints["match"], 0);
    EXPECT_EQ (knobRepaints(), 0);
}

TEST_F (EditorRepaints, StatusLineRepaintsOnceWhenItsTextChanges)
{
    // The selected node moves, so its text in the status line changes once.
    processor->setNode (0, 880.0f, -3.0f);

    for (int tick = 0; tick < 5; ++tick)
        tickWithAudio();

    EXPECT_EQ (repaints["status"], 1);
    EXPECT_EQ (knobRepaints(), 0);
}

TEST_F (EditorRepaints, KnobRepaintsWhenItsValueChanges)
{
    setParameter ("mix", 0.3f);

    for (int tick = 0; tick < 5; ++tick)
        tickWithAudio();

    EXPECT_GE (repaints["mix"], 1);
    EXPECT_EQ (knobRepaints(), repaints["mix"]);
    EXPECT_EQ (repaints["status"], 0);
}
} // namespace
