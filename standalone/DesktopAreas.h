#pragma once

#include "WindowPlacement.h"

namespace KelvarisLum
{
/** The framework's displays, the primary first, with each display's user area. On X11 the
    framework gives the whole screen as the user area: there the desktop's work area (without
    its panels and task bars) is taken in. */
std::vector<DisplayArea> findDisplayAreas();
} // namespace KelvarisLum
