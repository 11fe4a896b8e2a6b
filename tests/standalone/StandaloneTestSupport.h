#pragma once

#include "processor/PluginProcessor.h"
#include "processor/StateBlockReader.h"
#include "standalone/SettingsOptions.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

/** A folder of this test's own, made by mkdtemp so that tests running in parallel never share
    one; removed with everything in it. */
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const char* prefix) : folder (makeUniqueFolder (prefix)) {}

    ~TemporaryFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File folder;

private:
    static juce::File makeUniqueFolder (const char* prefix)
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile (juce::String (prefix) + "-XXXXXX")
                           .getFullPathName()
                           .toStdString();

        return mkdtemp (pattern.data()) != nullptr ? juce::File (pattern) : juce::File();
    }
};

/** A fresh HOME for one test, so the program's settings file lands in a folder of its own. */
class TemporaryHome
{
public:
    TemporaryHome() : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { setenv ("HOME", previousHome.toRawUTF8(), 1); }

private:
    TemporaryFolder home { "kelvaris-standalone-home" };
    juce::String previousHome;
};

/** What the code under test writes to std::cerr while this lives, in place of the stream. */
class CapturedStandardError
{
public:
    CapturedStandardError() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~CapturedStandardError() { std::cerr.rdbuf (previous); }

    CapturedStandardError (const CapturedStandardError&) = delete;
    CapturedStandardError& operator= (const CapturedStandardError&) = delete;

    juce::StringArray lines() const
    {
        return juce::StringArray::fromLines (juce::String (captured.str()).trimEnd());
    }

private:
    std::ostringstream captured;
    std::streambuf* const previous;
};

/** The notice the program shows over everything, when there is one. */
inline juce::AlertWindow* shownNotice()
{
    auto* modalManager = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modalManager->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modalManager->getModalComponent (i)))
            return alert;

    return nullptr;
}

/** The effect's parameter IDs, which the settings' state check reads blocks with. */
inline const juce::StringArray& effectParameterIds()
{
    static const auto ids = []
    {
        KelvarisLumAudioProcessor processor;
        return KelvarisLum::parameterIdsOf (processor);
    }();

    return ids;
}

inline juce::File standaloneSettingsFile()
{
    return KelvarisLum::makeStandaloneSettingsOptions().getDefaultFile();
}

/** The effect's state as the tests compare it: every parameter's value and the active nodes. */
struct EffectStateSnapshot
{
    std::vector<std::pair<juce::String, float>> parameters;
    std::vector<std::tuple<int, float, float>> activeNodes;
    int selectedNode = -1;

    static EffectStateSnapshot of (KelvarisLumAudioProcessor& processor)
    {
        EffectStateSnapshot snapshot;

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                snapshot.parameters.emplace_back (withId->paramID, parameter->getValue());

        const juce::SpinLock::ScopedLockType lock (processor.nodeLock);

        for (int i = 0; i < KelvarisLumAudioProcessor::kMaxNodes; ++i)
            if (const auto& node = processor.nodes[(size_t) i]; node.active)
                snapshot.activeNodes.emplace_back (i, node.frequencyHz, node.gainDb);

        snapshot.selectedNode = processor.selectedNode;
        return snapshot;
    }

    /** The state kept as base64 text under "filterState", read through a fresh processor. */
    static EffectStateSnapshot ofSavedText (const juce::String& base64)
    {
        juce::MemoryBlock data;
        data.fromBase64Encoding (base64);

        KelvarisLumAudioProcessor processor;
        processor.setStateInformation (data.getData(), (int) data.getSize());
        return of (processor);
    }

    bool operator== (const EffectStateSnapshot& other) const
    {
        return parameters == other.parameters && activeNodes == other.activeNodes && selectedNode == other.selectedNode;
    }
};

/** True once the processor writes a state block at all; until then the state round trips of the
    program cannot be checked. */
inline bool processorSavesState()
{
    KelvarisLumAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.getSize() > 0;
}

/** Puts the effect into a state far from its defaults: three nodes and moved parameters. */
inline void giveDistinctState (KelvarisLumAudioProcessor& processor)
{
    processor.addNode (123.0f, -4.0f);
    processor.addNode (987.0f, 5.5f);
    processor.addNode (2500.0f, -12.0f);

    for (const auto& [id, normalised] : { std::pair<const char*, float> { "mix", 0.37f },
                                          { "globalGainDb", 0.81f },
                                          { "resonance", 0.12f },
                                          { "rootNote", 0.5f } })
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (normalised);
}
