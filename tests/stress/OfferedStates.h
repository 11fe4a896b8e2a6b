#pragma once

#include "support/DamagedStateTexts.h"
#include "support/StateBlocks.h"

#include <map>
#include <vector>

/** The states a stress run restores, and how a restore of one is judged. */
namespace KelvarisLumStress
{
using Processor = KelvarisLumAudioProcessor;
using namespace KelvarisLumTesting;

struct OfferedState
{
    juce::String name;
    juce::MemoryBlock block;
    /** What a processor saves after restoring the block, whatever it held before; empty for a
        damaged block, which must change nothing. */
    juce::MemoryBlock whole;
};

/** What a saved block holds, read from its XML here: the value every parameter takes from it,
    every node and the selection. Two saves of the same state may spell it differently: a value
    as "0.5" kept from the block read or as the float the parameter's step made of it, a
    parameter at its default that a restored block did not name with no value at all; all give
    the same values. */
struct SavedContent
{
    std::map<juce::String, float> parameters;
    std::map<int, std::pair<float, float>> nodes;
    int selection = -2;

    static SavedContent of (const juce::MemoryBlock& block)
    {
        SavedContent content;
        const auto xml = juce::parseXML (savedText (block));

        if (xml == nullptr)
            return content;

        content.selection = xml->getIntAttribute ("selectedNode", -2);

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            const auto& parameter = parameterFacts (id);
            content.parameters[id] = param->hasAttribute ("value") ? parameter.legalValue ((float) param->getDoubleAttribute ("value"))
                                                                   : parameter.defaultValue;
        }

        if (auto* nodes = xml->getChildByName ("Nodes"))
            for (auto* node : nodes->getChildIterator())
                content.nodes[node->getIntAttribute ("index")] = { (float) node->getDoubleAttribute ("frequencyHz"),
                                                                   (float) node->getDoubleAttribute ("gainDb") };

        return content;
    }

    struct ParameterFacts
    {
        juce::NormalisableRange<float> range { 0.0f, 1.0f };
        float defaultValue = 0.0f;

        /** The value a parameter takes for this number: limited and snapped to its step. */
        float legalValue (float value) const { return range.snapToLegalValue (range.getRange().clipValue (value)); }
    };

    static const ParameterFacts& parameterFacts (const juce::String& id)
    {
        static const auto table = []
        {
            std::map<juce::String, ParameterFacts> facts;
            const Processor processor;

            for (auto* parameterId : parameterIds)
            {
                const auto* parameter = processor.parameters.getParameter (parameterId);
                facts[parameterId] = { parameter->getNormalisableRange(), parameterValue (processor, parameterId) };
            }

            return facts;
        }();

        static const ParameterFacts unknown;
        const auto found = table.find (id);
        return found != table.end() ? found->second : unknown;
    }

    /** The first thing that differs, for a failure message. */
    juce::String differenceFrom (const SavedContent& other) const
    {
        if (selection != other.selection)
            return "selection " + juce::String (selection) + " against " + juce::String (other.selection);

        for (const auto& [id, value] : parameters)
            if (other.parameters.count (id) == 0 || other.parameters.at (id) != value)
                return id + " " + juce::String (value) + " against "
                       + (other.parameters.count (id) == 0 ? juce::String ("nothing") : juce::String (other.parameters.at (id)));

        if (parameters.size() != other.parameters.size())
            return "parameters named: " + juce::String ((int) parameters.size()) + " against " + juce::String ((int) other.parameters.size());

        const auto describe = [] (const std::map<int, std::pair<float, float>>& table)
        {
            juce::String text;

            for (const auto& [index, node] : table)
                text << index << ":" << node.first << "/" << node.second << " ";

            return text;
        };

        return nodes == other.nodes ? juce::String() : "nodes " + describe (nodes) + "against " + describe (other.nodes);
    }

    bool operator== (const SavedContent& other) const
    {
        return parameters == other.parameters && nodes == other.nodes && selection == other.selection;
    }
};

/** True when `after` is a whole outcome of restoring the offer into a processor that saved
    `before`: all of the offer for a valid block, all of `before` for a damaged one. A restore
    that took one part from the block and kept another from before matches neither. */
inline bool isWholeOutcome (const OfferedState& offer, const juce::MemoryBlock& before, const juce::MemoryBlock& after)
{
    return SavedContent::of (after) == SavedContent::of (offer.whole.isEmpty() ? before : offer.whole);
}

/** A state far from the defaults and from every other one the same random source gives. */
inline void giveRandomState (Processor& processor, juce::Random& random)
{
    for (auto* id : parameterIds)
        processor.parameters.getParameter (id)->setValueNotifyingHost (random.nextFloat());

    processor.clearNodes();

    for (int n = 2 + random.nextInt (8); --n >= 0;)
        processor.addNode (30.0f + 12000.0f * random.nextFloat(), -24.0f + 48.0f * random.nextFloat());
}

/** Valid states saved from processors in random states and written by hand, and damaged blocks
    that no processor may take. `whole` comes from a new processor at the run's sample rate:
    a restore replaces everything it restores, so what it leaves does not depend on before. */
inline std::vector<OfferedState> makeOfferedStates (double sampleRate, juce::Random& random)
{
    std::vector<OfferedState> offers;

    const auto add = [&] (const juce::String& name, const juce::MemoryBlock& block, bool valid)
    {
        OfferedState offer { name, block, {} };

        if (valid)
        {
            Processor reader;
            reader.prepareToPlay (sampleRate, 256);
            restore (reader, block);
            offer.whole = savedState (reader);
        }

        offers.push_back (offer);
    };

    for (int i = 0; i < 4; ++i)
    {
        Processor source;
        source.prepareToPlay (sampleRate, 256);
        giveRandomState (source, random);
        add ("saved state " + juce::String (i), savedState (source), true);
    }

    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    add ("numbers the framework cannot read",
         stateBlock (declaration + "<PARAMETERS selectedNode=\"-2147483648\"><PARAM id=\"mix\" value=\"1e9999999999\"/>"
                     "<PARAM id=\"noise\" value=\"2e-9999999999\"/><PARAM id=\"freqSpread\" value=\"0.5\"/><Nodes>"
                     "<Node index=\"3\" frequencyHz=\"2e-9999999999\" gainDb=\"1e9999999999\"/>"
                     "<Node index=\"4294967296\" frequencyHz=\"800\"/></Nodes></PARAMETERS>"),
         true);
    add ("no node list", stateBlock (declaration + "<PARAMETERS><PARAM id=\"mix\" value=\"0.3\"/></PARAMETERS>"), true);

    const auto valid = offers.front().block;
    auto truncated = valid;
    truncated.setSize (valid.getSize() / 2);
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;

    add ("text ending inside a UTF-8 sequence", stateBlockOfBytes ("<PARAMETERS>\xF1", std::nullopt, 0x21324356u, false), false);
    add ("stray UTF-8 byte",
         stateBlockOfBytes ("<PARAMETERS><PARAM id=\"globalGainDb\" value=\"42.\xB6" "8\"/><Nodes/></PARAMETERS>"), false);
    add ("document type", stateBlock ("<!DOCTYPE PARAMETERS [<!ENTITY a \"&xa;\">]><PARAMETERS v=\"&a;\"/>"), false);
    add ("truncated", truncated, false);
    add ("wrong magic", wrongMagic, false);
    add ("foreign root", stateBlock (declaration + "<PLUGINSTATE><Nodes><Node index=\"1\"/></Nodes></PLUGINSTATE>"), false);

    for (const auto& damaged : damagedStateTexts())
        add (damaged.name, stateBlockOfBytes (damaged.text), false);
    return offers;
}
} // namespace KelvarisLumStress
