#pragma once

#include <cstddef>

namespace KelvarisLum
{
/** The deepest nesting, the most attributes on one element and the most elements in all that
    a checked text may hold (a CDATA section counts as an element: the framework makes a node of
    each). A saved state is three levels deep and holds about 50 elements of at most four
    attributes; the standalone program's settings file is four levels deep. Beyond a few
    thousand names the framework's parser slows with the square of their count (it keeps every
    name in one sorted pool), and everything restored is copied into the parameter tree and
    saved again. */
inline constexpr int maxXmlDepth = 16;
inline constexpr int maxXmlAttributes = 64;
inline constexpr int maxXmlElements = 1024;

/** What the references in attribute values may cost the framework's parser: as many bytes
    as xmlReferencePasses passes over the whole text, and xmlReferenceAllowanceBytes more.

    The parser builds an attribute value by appending to a string each run of plain characters
    and each decoded reference, and every append measures the value so far and copies it into a
    buffer of just the new size; so a value costs about its number of appends times its length,
    the square of its length when it is all references. The check adds up, append by append,
    the bytes of the value before it, and refuses a text whose sum exceeds the allowance: the
    parser then spends at most a few passes over the text on them, however long the text. A
    value without references is one append at no such cost (the settings file's state is one
    value of megabytes of base64); what the effect writes of its own holds no reference, and a
    file path with an "&" or a device name in quotes costs a few hundred bytes.

    Text between elements is not counted: the parser collects it in a stream that grows by half
    its size (at most a mebibyte at a time) and decodes each reference on its own. */
inline constexpr std::size_t xmlReferencePasses = 4;
inline constexpr std::size_t xmlReferenceAllowanceBytes = 1024 * 1024;

/** Whether text may stand between the elements. The framework writes a tree that mixes text and
    elements within one element wrongly on a single line (it crashes when such an element holds
    further elements), which its settings reader does with every value it reads as XML. A CDATA
    section is text: where only white space may stand, none may. */
enum class XmlText
{
    allowed,
    whiteSpaceOnly
};

/** True when the text has the shape of the XML that this effect, the framework and a person
    editing a preset or settings file by hand write, which is all the framework's XML parser is
    ever given:

    - well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF, no sequence cut
      short) of characters that XML allows (no zero byte, no control character other than tab,
      line feed and carriage return, no U+FFFE or U+FFFF);
    - white space, an optional XML declaration ("<?xml" and its pseudo-attributes, "?>"), then
      any comments, processing instructions (not named "xml" in any case) and white space, one
      element tagged rootTag (ASCII letters compared without regard to case), then nothing but
      comments and white space;
    - elements with ASCII names, at most maxXmlAttributes quoted attributes each, nested at most
      maxXmlDepth deep, every end tag naming its start tag; at most maxXmlElements elements and
      CDATA sections together;
    - between the elements comments, text and CDATA sections (only white space and comments,
      when textBetweenElements says so); attribute values and text whose "&" starts a whole
      reference: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#digits;" or "&#xhex;" naming a
      character XML allows, in no more digits than the framework reads (12 decimal, 8
      hexadecimal); no raw "<" or ">" in them; references that cost the parser no more than
      their allowance (above).

    A comment runs to the first "-->", a CDATA section to the first "]]>" and a processing
    instruction to the first "?>", as the framework reads them. No document type, and no
    processing instruction inside the root (the framework's parser loops for ever on one that
    text follows) or after it. One pass over the text, no recursion, fixed memory.
*/
bool hasSavedXmlShape (const char* text, std::size_t numBytes, const char* rootTag,
                       XmlText textBetweenElements = XmlText::allowed);
} // namespace KelvarisLum
