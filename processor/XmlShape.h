#pragma once

#include <cstddef>

namespace KelvarisLum
{
/** The deepest nesting, the most attributes on one element and the most elements in all that
    a checked text may hold. A saved state is three levels deep and holds about 50 elements of at
    most four attributes; the standalone program's settings file is four levels deep. Beyond a
    few thousand names the framework's parser slows with the square of their count (it keeps
    every name in one sorted pool), and everything restored is copied into the parameter tree
    and saved again. */
inline constexpr int maxXmlDepth = 16;
inline constexpr int maxXmlAttributes = 64;
inline constexpr int maxXmlElements = 1024;

/** Whether text may stand between the elements. The framework writes a tree that mixes text and
    elements within one element wrongly on a single line (it crashes when such an element holds
    further elements), which its settings reader does with every value it reads as XML. */
enum class XmlText
{
    allowed,
    whiteSpaceOnly
};

/** True when the text has the shape of the XML this effect and the framework write, which is
    all the framework's XML parser is ever given:

    - well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF, no sequence cut
      short) of characters that XML allows (no zero byte, no control character other than tab,
      line feed and carriage return, no U+FFFE or U+FFFF);
    - white space, an optional XML declaration ("<?xml" and its pseudo-attributes, "?>"), white
      space, then one element tagged rootTag (ASCII letters compared without regard to case),
      then nothing but white space;
    - at most maxXmlElements elements with ASCII names, at most maxXmlAttributes quoted
      attributes each, nested at most maxXmlDepth deep, every end tag naming its start tag;
    - text (only white space, when textBetweenElements says so) and attribute values whose "&"
      starts a whole reference: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#digits;" or
      "&#xhex;" naming a character XML allows, in no more digits than the framework reads (12
      decimal, 8 hexadecimal); no raw "<" or ">" in them.

    No document type, processing instruction, comment or CDATA section: nothing that writes
    these states or settings produces one. One pass over the text, no recursion, fixed memory.
*/
bool hasSavedXmlShape (const char* text, std::size_t numBytes, const char* rootTag,
                       XmlText textBetweenElements = XmlText::allowed);
} // namespace KelvarisLum
