#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace juce
{
class AudioProcessor;
}

namespace KelvarisLum
{
/** The type of the parameter tree, and so the root tag of every state block. */
inline constexpr const char* stateTreeType = "PARAMETERS";

/** The largest state block any loader takes (the processor writes a few kilobytes): the CLAP
    stream, the VST3 state and the standalone program's files alike. */
inline constexpr std::size_t maxStateBlockBytes = 16 * 1024 * 1024;

/** The root element of a state block, or null when the block does not qualify.

    A block qualifies when it is at most maxStateBlockBytes long and holds the magic number, a
    positive text length and a text of the shape hasSavedXmlShape describes, with a root tagged
    "PARAMETERS" in any case. The text is what the length names, cut to the data present and
    ending at the first zero byte. Only such a text reaches the framework's XML parser.

    What a block restores is saved again with more than it held: the selection on the root, a
    node list of up to 32 nodes in place of the block's own, an element for each parameter that
    no child of the root names by its "id", and a "value" on each parameter's element. A block
    qualifies only when its state, so saved, is still within the limits of hasSavedXmlShape.

    Every loader (VST3, CLAP, the standalone state file and settings) comes through here.
*/
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, const juce::StringArray& parameterIds);

/** The IDs of the processor's parameters, for readStateBlock. */
juce::StringArray parameterIdsOf (const juce::AudioProcessor& processor);
} // namespace KelvarisLum
