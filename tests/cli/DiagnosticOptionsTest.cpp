/*
 * Checks that readDiagnosticOptions sets gVerbosity and gLogging from every -v and -l argument,
 * and that commandWord finds the command past those options.
 */
#include "cli/Cli.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tidybook;

TEST(DiagnosticOptions, ReadVerbosityAndLoggingFromEveryArgument)
{
    struct Case
    {
        std::vector<const char *> argv;
        int verbosity;
        int logging;
    };
    // Each case starts from verbosity 8 and logging 0. Numbers take C prefixes, so "-v0x10" reads
    // as 16 and "-l010" as octal 8. Without a number, the value is left as it was.
    const Case cases[] = {
        {{"Tidybook"}, 8, 0},
        {{"Tidybook", "-v3", "-l5"}, 3, 5},
        {{"Tidybook", "-v0x10", "-l010"}, 16, 8}, // hexadecimal and octal
        {{"Tidybook", "-v", "-lx"}, 8, 0},        // no number: values stay
        {{"Tidybook", "-v3", "-v4"}, 4, 0},       // a later argument wins
        {{"Tidybook", "-l-1"}, 8, -1},
        {{"-v2", "sort"}, 2, 0},                  // the program name is read too
    };
    for (const Case &c : cases) {
        gVerbosity = 8;
        gLogging = 0;
        cli::readDiagnosticOptions(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(gVerbosity, c.verbosity) << c.argv.back();
        EXPECT_EQ(gLogging, c.logging) << c.argv.back();
    }
    const char *argv[] = {"Tidybook", "-v3", "-l5", "outline", "--file", "x"};
    EXPECT_EQ(cli::commandWord(6, argv), QStringLiteral("outline"));
    // Puts back the values every case started from, because the globals outlive this test.
    gVerbosity = 8;
    gLogging = 0;
}
