#include "XmlShape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace KelvarisLum
{
namespace
{
bool isContinuation (unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The bytes that form one whole, well-formed sequence starting at `bytes`, 0 when none does.
std::size_t sequenceLength (const unsigned char* bytes, std::size_t available)
{
    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    // The second byte's range rules out overlong forms (after 0xe0 and 0xf0), surrogates
    // (after 0xed) and code points above U+10FFFF (after 0xf4).
    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;

    if (lead == 0xe0)
        secondLow = 0xa0;
    else if (lead == 0xed)
        secondHigh = 0x9f;
    else if (lead == 0xf0)
        secondLow = 0x90;
    else if (lead == 0xf4)
        secondHigh = 0x8f;

    if (available < length || bytes[1] < secondLow || bytes[1] > secondHigh)
        return 0;

    for (std::size_t i = 2; i < length; ++i)
        if (! isContinuation (bytes[i]))
            return 0;

    return length;
}

// The code point of a sequence that sequenceLength found whole.
std::uint32_t codePoint (const unsigned char* bytes, std::size_t length)
{
    static constexpr unsigned char leadMasks[] = { 0, 0x7f, 0x1f, 0x0f, 0x07 };
    auto value = (std::uint32_t) (bytes[0] & leadMasks[length]);

    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (std::uint32_t) (bytes[i] & 0x3f);

    return value;
}

bool isXmlCharacter (std::uint32_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

bool isXmlWhitespace (unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiLetter (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit (unsigned char c)
{
    return c >= '0' && c <= '9';
}

unsigned char lowerCase (unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? (unsigned char) (c - 'A' + 'a') : c;
}

std::size_t referenceAllowanceFor (std::size_t numBytes)
{
    constexpr auto most = std::numeric_limits<std::size_t>::max();

    if (numBytes > (most - xmlReferenceAllowanceBytes) / xmlReferencePasses)
        return most;

    return xmlReferencePasses * numBytes + xmlReferenceAllowanceBytes;
}

/** One pass over the text. Each step moves `p` forward or fails, so the time is linear; the
    open elements are kept as (start, length) of their names in a fixed array. */
class ShapeScanner
{
public:
    ShapeScanner (const char* text, std::size_t numBytes, XmlText textBetweenElements)
        : p (reinterpret_cast<const unsigned char*> (text)), end (p + numBytes),
          textAllowed (textBetweenElements == XmlText::allowed),
          referenceAllowance (referenceAllowanceFor (numBytes))
    {
    }

    bool scan (const char* rootTag)
    {
        return prolog() && startsWith ("<") && namesRoot (p + 1, rootTag) && elementTree() && afterTheRoot();
    }

private:
    struct OpenElement
    {
        const unsigned char* name;
        std::size_t length;
    };

    bool startsWith (const char* literal) const
    {
        const auto length = std::strlen (literal);
        return (std::size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
    }

    bool skipWhitespace()
    {
        const auto* start = p;

        while (p < end && isXmlWhitespace (*p))
            ++p;

        return p != start;
    }

    std::size_t nameLengthAt (const unsigned char* start) const
    {
        if (start == end || ! (isAsciiLetter (*start) || *start == '_' || *start == ':'))
            return 0;

        auto* q = start + 1;

        while (q < end && (isAsciiLetter (*q) || isAsciiDigit (*q) || *q == '_' || *q == ':' || *q == '-' || *q == '.'))
            ++q;

        return (std::size_t) (q - start);
    }

    static bool sameNameIgnoringCase (const unsigned char* name, std::size_t length, const char* other)
    {
        if (length != std::strlen (other))
            return false;

        for (std::size_t i = 0; i < length; ++i)
            if (lowerCase (name[i]) != lowerCase ((unsigned char) other[i]))
                return false;

        return true;
    }

    bool namesRoot (const unsigned char* name, const char* rootTag) const
    {
        return sameNameIgnoringCase (name, nameLengthAt (name), rootTag);
    }

    // From the root's "<" to just after its end.
    bool elementTree()
    {
        for (;;)
        {
            if (! markup())
                return false;

            if (depth == 0)
                return true;

            if (! content())
                return false;
        }
    }

    // At a "<": a start tag or an end tag; anything else ("<!", "<?") fails.
    bool markup()
    {
        ++p;

        if (p < end && *p == '/')
        {
            ++p;
            return endTag();
        }

        return startTag();
    }

    bool startTag()
    {
        const auto length = nameLengthAt (p);

        if (length == 0 || depth == maxXmlDepth || ! countNode())
            return false;

        open[(std::size_t) depth++] = { p, length };
        p += length;

        for (int attributes = 0;;)
        {
            const auto spaced = skipWhitespace();

            if (p == end)
                return false;

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (*p == '/')
            {
                ++p;

                if (p == end || *p != '>')
                    return false;

                ++p;
                --depth;
                return true;
            }

            if (! spaced || ++attributes > maxXmlAttributes || ! attribute (true))
                return false;
        }
    }

    bool endTag()
    {
        if (depth == 0)
            return false;

        const auto& element = open[(std::size_t) (depth - 1)];
        const auto length = nameLengthAt (p);

        if (length != element.length || std::memcmp (p, element.name, length) != 0)
            return false;

        p += length;
        skipWhitespace();

        if (p == end || *p != '>')
            return false;

        ++p;
        --depth;
        return true;
    }

    bool countNode()
    {
        return ++nodes <= maxXmlElements;
    }

    // name, "=", a quoted value; white space around the "=".
    bool attribute (bool referencesAllowed)
    {
        const auto length = nameLengthAt (p);

        if (length == 0)
            return false;

        p += length;
        skipWhitespace();

        if (p == end || *p != '=')
            return false;

        ++p;
        skipWhitespace();

        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        const auto* valueStart = p;
        auto inPlainRun = false;

        while (p < end && *p != quote)
        {
            // The parser appends each reference and each run of plain characters on its own.
            const auto isReference = *p == '&';

            if ((isReference || ! inPlainRun) && ! chargeAppend ((std::size_t) (p - valueStart)))
                return false;

            inPlainRun = ! isReference;

            if (! character (referencesAllowed))
                return false;
        }

        if (p == end)
            return false;

        ++p;
        return true;
    }

    // An append to a value that already holds up to this many bytes.
    bool chargeAppend (std::size_t valueBytesSoFar)
    {
        referenceCost += valueBytesSoFar;
        return referenceCost <= referenceAllowance;
    }

    // What stands between a start tag and the next tag: text, comments and CDATA sections.
    bool content()
    {
        while (p < end)
        {
            if (*p == '<')
            {
                if (startsWith ("<!--"))
                {
                    if (! comment())
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! textAllowed || ! cdataSection())
                        return false;
                }
                else
                {
                    return true;
                }
            }
            else if (! (textAllowed ? character (true) : skipWhitespace()))
            {
                return false;
            }
        }

        return false;
    }

    // One character of text or of an attribute value, or one reference.
    bool character (bool referencesAllowed)
    {
        const auto c = *p;

        if (c == '&')
            return referencesAllowed && reference();

        if (c == '<' || c == '>')
            return false;

        return anyCharacter();
    }

    // One character that XML allows, whatever it is.
    bool anyCharacter()
    {
        const auto c = *p;

        if (c < 0x80)
        {
            ++p;
            return isXmlCharacter (c);
        }

        const auto length = sequenceLength (p, (std::size_t) (end - p));

        if (length == 0 || ! isXmlCharacter (codePoint (p, length)))
            return false;

        p += length;
        return true;
    }

    // Characters up to and past the first `terminator`, which must come.
    bool skipPast (const char* terminator)
    {
        const auto first = (unsigned char) terminator[0];

        while (p < end && ! (*p == first && startsWith (terminator)))
            if (! anyCharacter())
                return false;

        if (p == end)
            return false;

        p += std::strlen (terminator);
        return true;
    }

    // At "<!--". The framework looks for the end after the opening, so "<!-->" ends nothing.
    bool comment()
    {
        p += 4;
        return skipPast ("-->");
    }

    // At "<![CDATA[". The framework makes a text node of each.
    bool cdataSection()
    {
        p += 9;
        return countNode() && skipPast ("]]>");
    }

    // At "<?": a target other than the declaration's, then "?>" or white space and any text up
    // to the first "?>".
    bool processingInstruction()
    {
        p += 2;
        const auto length = nameLengthAt (p);

        if (length == 0 || sameNameIgnoringCase (p, length, "xml"))
            return false;

        p += length;

        if (startsWith ("?>"))
        {
            p += 2;
            return true;
        }

        return skipWhitespace() && skipPast ("?>");
    }

    bool reference()
    {
        ++p;

        if (p < end && *p == '#')
        {
            ++p;
            return characterReference();
        }

        for (const auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (name))
            {
                p += std::strlen (name);
                return true;
            }
        }

        return false;
    }

    bool characterReference()
    {
        const auto hex = p < end && *p == 'x';

        if (hex)
            ++p;

        // Beyond these the framework's reader stops short of the ";".
        const auto maxDigits = hex ? 8 : 12;
        const std::uint64_t base = hex ? 16 : 10;
        std::uint64_t value = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p)
        {
            const auto c = *p;
            int digit = -1;

            if (isAsciiDigit (c))
                digit = c - '0';
            else if (hex && lowerCase (c) >= 'a' && lowerCase (c) <= 'f')
                digit = lowerCase (c) - 'a' + 10;

            if (digit < 0 || ++digits > maxDigits)
                return false;

            value = std::min<std::uint64_t> (value * base + (std::uint64_t) digit, 0x110000);
        }

        if (p == end || digits == 0)
            return false;

        ++p;
        return isXmlCharacter ((std::uint32_t) value);
    }

    // After "<?xml": pseudo-attributes without references, then "?>".
    bool declaration()
    {
        for (;;)
        {
            const auto spaced = skipWhitespace();

            if (startsWith ("?>"))
            {
                p += 2;
                return true;
            }

            if (! spaced || ! attribute (false))
                return false;
        }
    }

    // Up to the root's "<": white space, the declaration, then comments, processing
    // instructions and white space, all of which the framework's reader skips.
    bool prolog()
    {
        skipWhitespace();

        // The framework's reader takes "<?xml" and skips to the first "?>".
        if (startsWith ("<?xml") && p + 5 < end && isXmlWhitespace (p[5]))
        {
            p += 5;

            if (! declaration())
                return false;
        }

        for (;;)
        {
            skipWhitespace();

            if (startsWith ("<!--"))
            {
                if (! comment())
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! processingInstruction())
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    // The framework's reader stops at the root's end; comments after it are harmless.
    bool afterTheRoot()
    {
        for (;;)
        {
            skipWhitespace();

            if (! startsWith ("<!--"))
                return p == end;

            if (! comment())
                return false;
        }
    }

    const unsigned char* p;
    const unsigned char* const end;
    const bool textAllowed;
    const std::size_t referenceAllowance;
    std::size_t referenceCost = 0;
    std::array<OpenElement, (std::size_t) maxXmlDepth> open {};
    int depth = 0;
    int nodes = 0;
};
} // namespace

bool hasSavedXmlShape (const char* text, std::size_t numBytes, const char* rootTag, XmlText textBetweenElements)
{
    if (text == nullptr || rootTag == nullptr)
        return false;

    return ShapeScanner (text, numBytes, textBetweenElements).scan (rootTag);
}
} // namespace KelvarisLum
