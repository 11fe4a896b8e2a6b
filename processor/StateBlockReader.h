#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace KelvarisLum
{
/** The type of the parameter tree, and so the root tag of every state block. */
inline constexpr const char* stateTreeType = "PARAMETERS";

/** The root element of a state block, or null when the block does not qualify.

    A block qualifies when it holds the magic number, a positive text length, text that is
    valid UTF-8, declares no document type and parses as an XML document, and a root tagged
    "PARAMETERS" in any case.
    The text is what the length names, cut to the data present and ending at the first zero
    byte. Every loader (VST3, CLAP, the standalone state file and settings) comes through here.
*/
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);

/** True when the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing above
    U+10FFFF and no sequence cut short. */
bool isStrictUtf8 (const char* bytes, std::size_t numBytes);
} // namespace KelvarisLum
