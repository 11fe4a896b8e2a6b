#pragma once

#include "editor/PluginEditor.h"
#include "gui/GuiConfig.h"

#include <gtest/gtest.h>

namespace EditorTestSupport
{
/** A description with the built-in style values and the thirteen theme colours. */
inline KelvarisLum::GuiConfig makeConfig()
{
    KelvarisLum::GuiConfig config;
    config.colours = {
        { "background", juce::Colour (11, 13, 20) },
        { "panel", juce::Colour (18, 22, 36) },
        { "panelStrong", juce::Colour (22, 27, 43) },
        { "border", juce::Colour (31, 38, 55) },
        { "grid", juce::Colour (27, 33, 48) },
        { "stroke", juce::Colour (245, 247, 251) },
        { "muted", juce::Colour (140, 146, 164) },
        { "cyan", juce::Colour (106, 200, 216) },
        { "yellow", juce::Colour (230, 178, 58) },
        { "red", juce::Colour (214, 76, 76) },
        { "mint", juce::Colour (123, 220, 156) },
        { "purple", juce::Colour (122, 92, 255) },
        { "blue", juce::Colour (80, 160, 255) },
    };
    return config;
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
