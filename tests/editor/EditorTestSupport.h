#pragma once

#include "editor/PluginEditor.h"
#include "gui/GuiConfig.h"

#include <gtest/gtest.h>

namespace EditorTestSupport
{
/** The built-in description: its style values and thirteen theme colours. */
inline KelvarisLum::GuiConfig makeConfig()
{
    return KelvarisLum::GuiConfig::createDefault();
}

/** Sets a parameter to a value in its own units (a choice index, 0 or 1 for a switch). */
inline void setParameter (KelvarisLumAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

inline bool coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

/** The colour of `top` at `alpha` painted over an opaque `under`. */
inline juce::Colour blend (juce::Colour under, juce::Colour top, float alpha)
{
    return under.overlaidWith (top.withAlpha (alpha));
}

inline juce::String describe (juce::Colour colour)
{
    return juce::String (colour.getRed()) + ", " + juce::String (colour.getGreen()) + ", "
         + juce::String (colour.getBlue()) + " (alpha " + juce::String (colour.getAlpha()) + ")";
}

/** Where snapshots are written for a look by eye. */
inline juce::File snapshotFile (const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
} // namespace EditorTestSupport
