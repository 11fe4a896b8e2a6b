#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace KelvarisLum
{
/** True when the component is shown as far as the framework knows: it and all its parents are
    visible and it is in a window. Asks the window server nothing. */
bool isShownInWindow (const juce::Component& component);

/** True when the component can be seen on screen: it is shown in a window (above), and that
    window is shown. Hosts may hide a plug-in's window without telling the plug-in (Ardour unmaps
    its own window around the editor's and keeps the editor), so on X11 the server is asked
    whether the editor's window and every window it is embedded in are mapped: a round trip. A
    minimised window counts as hidden too. When the server cannot say, the component counts as
    on screen. */
bool isOnScreen (const juce::Component& component);
} // namespace KelvarisLum
