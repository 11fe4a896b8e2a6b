/*
 * Builds and reads the framework's binary XML blocks by hand: wrapBytes writes the magic, the
 * length, the text and a zero byte, unwrap reads the text back, and effectState with
 * defaultParameterValues makes the text that validBlockOfSize and vst3HostState wrap.
 */
#include "StateBlock.h"

namespace StateBlock
{
namespace
{
void appendLittleEndian (juce::MemoryOutputStream& out, juce::uint32 value)
{
    // Lowest byte first, so 0x01020304 is written as 04 03 02 01.
    for (int byte = 0; byte < 4; ++byte)
        out.writeByte ((char) ((value >> (8 * byte)) & 0xffu));
}

juce::uint32 readLittleEndian (const juce::uint8* bytes)
{
    return (juce::uint32) bytes[0] | ((juce::uint32) bytes[1] << 8) | ((juce::uint32) bytes[2] << 16) | ((juce::uint32) bytes[3] << 24);
}
} // namespace

juce::MemoryBlock wrap (const juce::String& xmlText)
{
    return wrapBytes (xmlText.toStdString());
}

juce::MemoryBlock wrapBytes (const std::string& textBytes, bool trailingZero)
{
    juce::MemoryOutputStream out;
    appendLittleEndian (out, 0x21324356u);
    appendLittleEndian (out, (juce::uint32) textBytes.size());
    out.write (textBytes.data(), textBytes.size());

    if (trailingZero)
        out.writeByte (0);

    return out.getMemoryBlock();
}

juce::MemoryBlock validBlockOfSize (size_t size)
{
    auto values = defaultParameterValues();
    values.set ("mix", "0.5");
    auto text = effectState (values, {}, -1).toStdString();
    // The 9 bytes are the 8-byte header and the trailing zero, so a size of 100 gives 91 text
    // bytes, spaces padding after the root.
    text.resize (size - 9, ' ');
    return wrapBytes (text);
}

juce::String unwrap (const juce::MemoryBlock& block)
{
    // A block of 8 bytes or less holds no text, and gets an empty string, as does one not starting
    // with the magic.
    if (block.getSize() <= 8)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    if (readLittleEndian (bytes) != 0x21324356u)
        return {};

    // The stated length is capped by the bytes after the header: a 20-byte block claiming 50 reads
    // 12.
    const auto length = std::min ((size_t) readLittleEndian (bytes + 4), block.getSize() - 8);
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length);
}

juce::String effectState (const juce::StringPairArray& parameterValues, const std::vector<NodeEntry>& nodes, int selectedNode)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS selectedNode=\"");
    text << selectedNode << "\">";

    for (const auto& id : parameterValues.getAllKeys())
        text << "<PARAM id=\"" << id << "\" value=\"" << parameterValues[id] << "\"/>";

    text << "<Nodes>";

    for (const auto& node : nodes)
        text << "<Node index=\"" << node.index << "\" frequencyHz=\"" << node.frequencyHz << "\" gainDb=\"" << node.gainDb << "\"/>";

    text << "</Nodes></PARAMETERS>";
    return text;
}

juce::StringPairArray defaultParameterValues()
{
    juce::StringPairArray values;
    for (auto* id : { "bypass", "holdSpectrum", "noteSnap", "harmonicSnap", "midiFollow", "rootNote", "mode" })
        values.set (id, "0");
    values.set ("centerTarget", "1");
    for (auto* id : { "freqOffsetSemitones", "globalGainDb", "freqSpread", "stereoSpreadCents" })
        values.set (id, "0");
    values.set ("steepness", "0.55");
    values.set ("resonance", "0.55");
    values.set ("noise", "0");
    values.set ("noteGridFilter", "0");
    values.set ("mix", "1");
    return values;
}

juce::MemoryBlock vst3HostState (const juce::MemoryBlock& effectBlock)
{
    juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VST3PluginState><IComponent>");
    // The effect block goes in as base64 inside IComponent, and the whole document is wrapped as a
    // block again.
    xml << effectBlock.toBase64Encoding() << "</IComponent></VST3PluginState>";
    return wrap (xml);
}
} // namespace StateBlock
