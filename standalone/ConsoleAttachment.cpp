#include "ConsoleAttachment.h"

#include <juce_core/system/juce_TargetPlatform.h>

// The framework attaches to the parent console itself, except in MinGW builds.
#if JUCE_WINDOWS && JUCE_MINGW
 #include <windows.h>
 #include <cstdio>

namespace KelvarisLum
{
namespace
{
bool hasNoHandle (DWORD which)
{
    const auto handle = GetStdHandle (which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}
} // namespace

void attachToParentConsole()
{
    const auto outputUnset = hasNoHandle (STD_OUTPUT_HANDLE);
    const auto errorUnset = hasNoHandle (STD_ERROR_HANDLE);

    if (! (outputUnset || errorUnset) || AttachConsole (ATTACH_PARENT_PROCESS) == 0)
        return;

    if (outputUnset)
        std::freopen ("CONOUT$", "w", stdout);

    if (errorUnset)
        std::freopen ("CONOUT$", "w", stderr);
}
} // namespace KelvarisLum
#else
namespace KelvarisLum
{
void attachToParentConsole()
{
}
} // namespace KelvarisLum
#endif
