/*
 * Checks chooseStartup against a table of whole command lines. The rows show that each option is
 * found anywhere in the text, even with letters around it or inside a path. It must be in lower
 * case with two hyphens. The processor smoke test wins over the editor one whichever comes first,
 * and anything else opens the window.
 */
#include <gtest/gtest.h>

#include "standalone/CommandLineOptions.h"

namespace
{
using KelvarisLum::StartupChoice;

struct CommandLineCase
{
    const char* name;
    const char* commandLine;
    StartupChoice expected;
};

class CommandLineChoice : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P (CommandLineChoice, PicksTheExpectedStart)
{
    EXPECT_EQ (KelvarisLum::chooseStartup (GetParam().commandLine), GetParam().expected);
}

// "--processor-smoke-test" contains "-smoke-test" but not "--smoke-test", so it cannot also match
// the editor option.
const CommandLineCase commandLineCases[] = {
    { "Empty", "", StartupChoice::openWindow },
    { "OtherArguments", "--verbose somefile.txt", StartupChoice::openWindow },
    { "EditorOption", "--smoke-test", StartupChoice::editorSmokeTest },
    { "ProcessorOption", "--processor-smoke-test", StartupChoice::processorSmokeTest },
    { "ProcessorThenEditor", "--processor-smoke-test --smoke-test", StartupChoice::processorSmokeTest },
    { "EditorThenProcessor", "--smoke-test --processor-smoke-test", StartupChoice::processorSmokeTest },
    { "EditorOptionWithLettersAfter", "--smoke-tests", StartupChoice::editorSmokeTest },
    { "EditorOptionWithLettersBefore", "x--smoke-test", StartupChoice::editorSmokeTest },
    { "EditorOptionInsideAPath", "C:\\runs\\--smoke-test\\log.txt", StartupChoice::editorSmokeTest },
    { "EditorOptionAmongOthers", "--verbose --smoke-test --quiet", StartupChoice::editorSmokeTest },
    { "EditorOptionInCapitals", "--SMOKE-TEST", StartupChoice::openWindow },
    { "ProcessorOptionInCapitals", "--PROCESSOR-SMOKE-TEST", StartupChoice::openWindow },
    { "EditorOptionSingleHyphen", "-smoke-test", StartupChoice::openWindow },
    { "ProcessorOptionSingleHyphen", "-processor-smoke-test", StartupChoice::openWindow },
    { "EditorOptionWithSpace", "--smoke test", StartupChoice::openWindow },
};

// Each row's name becomes the test name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P (Rules, CommandLineChoice, ::testing::ValuesIn (commandLineCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
