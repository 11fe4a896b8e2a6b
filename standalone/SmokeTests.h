#pragma once

namespace KelvarisLum
{
/** Builds a processor and its editor and runs the editor's own checks, the GUI description
    self-test among them. Writes its lines to the standard streams; true when all passed. */
bool runEditorSmokeTest();

/** Drives block processing with a test tone and checks the dry path, the analysers and the
    output-level match. Writes one line to standard error on failure; true when all passed. */
bool runProcessorSmokeTest();
} // namespace KelvarisLum
