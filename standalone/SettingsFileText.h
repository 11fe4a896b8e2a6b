#pragma once

#include <juce_core/juce_core.h>

/** The standalone program's settings file as the framework's settings writer writes it. That
    writer parses every value again as XML and stores what parses as elements, the rest as an
    attribute; its parser hangs, overflows the stack or reads past the end on some texts. */
namespace KelvarisLum
{
/** True when the framework's writer would parse this value as XML and store it as elements: its
    first character after white space (by the framework's rule for white space) is "<". Only such
    a value reaches the parser: on any other the framework finds no element without reading on. */
bool isStoredAsElements (const juce::String& value);

/** True when the value, stored as elements, has the checked shape of hasSavedXmlShape under its
    own root's name, with no text but white space between the elements: the parser is safe on it,
    and the elements the framework writes from it read back the same. */
bool hasStorableElements (const juce::String& value);

/** True when the framework's writer writes this text in an attribute in a form its reader takes
    back: every character is one XML allows (the writer writes any other as a reference to it,
    which the reader refuses). */
bool isStorableAsAttribute (const juce::String& text);

/** The bytes of a settings file holding these values (key, value), as the framework's settings
    writer writes them. Empty when a value stored as elements does not have the checked shape:
    the framework's parser must never see it. */
juce::MemoryBlock writtenSettingsText (const juce::StringPairArray& values);
} // namespace KelvarisLum
