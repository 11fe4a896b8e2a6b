#pragma once

namespace KelvarisLum
{
/** A Windows GUI program has no console: when started from one, writes the smoke tests'
    lines there, keeping any stream that the caller redirected to a file or pipe. Does
    nothing elsewhere, or where the framework's start-up already did it. */
void attachToParentConsole();
} // namespace KelvarisLum
