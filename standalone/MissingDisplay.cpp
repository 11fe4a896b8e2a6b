#include "MissingDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace KelvarisLum
{
bool displayAvailable()
{
    // The framework connects to the display when the desktop is first asked for; without one
    // its display list stays empty, and a window made anyway would crash placing itself.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::String describeMissingDisplay()
{
    const juce::String missing ("Kelvaris-LUM: no display to open the window on");

#if JUCE_LINUX || JUCE_BSD
    const auto* displayName = std::getenv ("DISPLAY");
    const auto reason = displayName == nullptr || *displayName == 0
                            ? juce::String ("DISPLAY is not set")
                            : "the X display " + juce::String (displayName).quoted() + " cannot be opened";

    auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    if (program.containsChar (' '))
        program = program.quoted ('\'');

    return missing + " (" + reason + "). Start it in a desktop session, or under a virtual display: xvfb-run -a "
           + program;
#else
    return missing + ". Start it in a desktop session.";
#endif
}
} // namespace KelvarisLum
