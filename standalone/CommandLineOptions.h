#pragma once

#include <juce_core/juce_core.h>

namespace KelvarisLum
{
/** What the standalone program does with its command line. */
enum class StartupChoice
{
    openWindow,
    editorSmokeTest,
    processorSmokeTest
};

/** Plain, case-sensitive substring tests on the text after the program's path; the processor
    test wins when both options appear, although its option also contains "smoke-test". */
inline StartupChoice chooseStartup (const juce::String& commandLine)
{
    if (commandLine.contains ("--processor-smoke-test"))
        return StartupChoice::processorSmokeTest;

    if (commandLine.contains ("--smoke-test"))
        return StartupChoice::editorSmokeTest;

    return StartupChoice::openWindow;
}
} // namespace KelvarisLum
