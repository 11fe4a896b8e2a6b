#pragma once

#include <string>
#include <vector>

/** State texts that once crashed, froze or emptied the effect through the framework's XML
    parser, for the tests of every loader (processor, VST3, CLAP, standalone). Each must be
    refused whole. Plain strings: the host tests link none of the shared code. */
namespace KelvarisLumTesting
{
struct DamagedStateText
{
    const char* name;
    std::string text;
};

inline std::string repeatedText (const std::string& piece, int count)
{
    std::string text;
    text.reserve (piece.size() * (size_t) count);

    for (int i = 0; i < count; ++i)
        text += piece;

    return text;
}

/** A root holding elements nested this many levels deep, its own level included. */
inline std::string nestedStateText (int levels)
{
    return "<PARAMETERS>" + repeatedText ("<a>", levels - 1) + repeatedText ("</a>", levels - 1) + "</PARAMETERS>";
}

/** A root with this many attributes of distinct names. */
inline std::string stateTextWithAttributes (int count)
{
    std::string text ("<PARAMETERS");

    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

    return text + "/>";
}

inline std::vector<DamagedStateText> damagedStateTexts()
{
    return {
        // 210 KB: the framework's parser recurses once a level and overflows the stack.
        { "ThirtyThousandLevels", nestedStateText (30000) },
        // Parsed, but the restore took seconds and saved the junk back.
        { "TwentyThousandLevels", nestedStateText (20000) },
        { "SeventeenLevels", nestedStateText (17) },
        // The parser never returns.
        { "ProcessingInstruction", "<PARAMETERS><?" "?>H</PARAMETERS>" },
        // The parser reads past the end of the text.
        { "ReferenceCutAtTheEnd", "<A>&#x" },
        { "ReferenceCutAtTheEndInTheRoot", "<PARAMETERS>&#x" },
        // Seconds to restore.
        { "FiftyThousandAttributes", stateTextWithAttributes (50000) },
        { "SixtyFiveAttributes", stateTextWithAttributes (65) },
        // The parser gives the root as far as it came; the restore then cleared everything.
        { "CutInsideTheRootStartTag", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS selectedNode=\"2\"" },
    };
}
} // namespace KelvarisLumTesting
