#pragma once

#include "cli/CommandLine.h"

#include <QStringList>

namespace tidybook::cli {

// Whether word names a headless command ("outline", "sort", "dupes", "prefs", ...).
bool isCommandWord(const QString &word);

// Runs the command named by args.front() with the rest of args; returns the exit status.
// The diagnostic options "-v<n>" and "-l<n>" are taken by the entry point and ignored here.
int runCommand(const QStringList &args, Io io);

// Reads the diagnostic options from every argument, the program name included: "-v%i" into
// gVerbosity and "-l%i" into gLogging ("%i": decimal, octal with a leading 0, hexadecimal with
// 0x, an optional sign; without a number the value stays; a later argument wins).
void readDiagnosticOptions(int argc, const char *const *argv);

// The command word of a command line: its first argument after the program name that is not a
// diagnostic option (empty when there is none).
QString commandWord(int argc, const char *const *argv);

// The command line's own usage text.
QString usage();

} // namespace tidybook::cli
