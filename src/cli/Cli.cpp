/*
 * Runs the headless command line from one table of commands, each pairing a command word with its
 * run function and its usage synopsis. That table is used to recognise command words, to build the
 * usage text and to dispatch in runCommand. The diagnostic options "-v<n>" and "-l<n>" are read
 * from the raw argv into gVerbosity and gLogging, skipped when commandWord looks for the command,
 * and filtered out before runCommand dispatches. runCommand hands the words after the command word
 * to the matching run function through an Arguments object and returns that function's exit
 * status.
 */
#include "cli/Cli.h"

#include "cli/Commands.h"

#include "platform/BundleInfo.h"
#include "platform/Log.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tidybook::cli {

namespace {

// One table row: the word that selects the command, the function that runs it with the words after
// that word, and its usage lines.
struct Command
{
    const char *word;
    int (*run)(Arguments &args, Io io);
    const char *synopsis;
};

// The table's order is the order of the usage lines. usage() puts "  Tidybook " only before a
// synopsis's first line, so each further form inside a synopsis writes its own "  Tidybook"
// prefix.
const std::array kCommands = {
    Command{"outline", runOutline, "outline [--file PATH]\n      print the collections, folders and bookmarks"},
    Command{"sort", runSort,
            "sort [--file PATH] [--set KEY=VALUE]... [--dry-run]\n      sort the bookmarks file with the stored settings"},
    Command{"dupes", runDupes,
            "dupes [--file PATH] [--set KEY=VALUE]... [--json] [--groups]\n"
            "      list the pairs of bookmarks that share an address (--groups: each address once,\n"
            "      with all its copies)\n"
            "  Tidybook dupes --delete-all [--keep shallowest|bar|first] [--file PATH]\n"
            "      delete one copy of every pair and save; --keep says which copy stays\n"
            "  Tidybook dupes --delete-same-folder [--file PATH]\n"
            "      delete the later copy of every pair whose copies share a folder, and save"},
    Command{"prefs", runPrefs,
            "prefs [--json]\n      print every setting and the schedule\n"
            "  Tidybook prefs --set KEY=VALUE... --save\n      change settings and store them"},
    Command{"restore", runRestore,
            "restore [--file PATH] --list\n      list the kept backups of the bookmarks file\n"
            "  Tidybook restore [--file PATH] NUMBER|BACKUP\n      put a backup back (the replaced file is kept too)"},
};

// Any argument beginning with -v or -l counts, with or without a number after it. This is the same
// prefix test commandWord uses, so both agree on which words are diagnostic.
bool isDiagnosticOption(const QString &arg) { return arg.startsWith(QStringLiteral("-v")) || arg.startsWith(QStringLiteral("-l")); }

// Sets value only when arg starts with prefix and a number follows. Base 0 lets strtol read
// "-v0x10" as 16 and "-v010" as 8. Text after the digits is ignored, so "-v3x" gives 3. "-v" or
// "-vx" leaves value as it was. A result beyond int is clamped, so a huge number on a platform
// with 64-bit long becomes INT_MAX.
void scanIntegerOption(const char *arg, const char *prefix, int &value)
{
    const size_t n = std::strlen(prefix);
    if (std::strncmp(arg, prefix, n) != 0)
        return;
    const char *start = arg + n;
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(start, &end, 0);
    if (end == start)
        return;
    value = static_cast<int>(parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : parsed);
}

} // namespace

void readDiagnosticOptions(int argc, const char *const *argv)
{
    for (int i = 0; i < argc; ++i) {
        // Both prefixes are tried on every argument; a word matching neither leaves both globals
        // untouched.
        scanIntegerOption(argv[i], "-v", gVerbosity);
        scanIntegerOption(argv[i], "-l", gLogging);
    }
}

QString commandWord(int argc, const char *const *argv)
{
    // Starts at 1 to skip the program name, which readDiagnosticOptions does scan.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-v", 2) == 0 || std::strncmp(argv[i], "-l", 2) == 0)
            continue;
        return QString::fromLocal8Bit(argv[i]);
    }
    return QString();
}

bool isCommandWord(const QString &word)
{
    // The three top-level options count as command words because runCommand answers them itself
    // before looking in the table.
    if (word == u"--help" || word == u"-h" || word == u"--version")
        return true;
    for (const Command &c : kCommands)
        if (word == QLatin1String(c.word))
            return true;
    return false;
}

QString usage()
{
    QString text = QStringLiteral("usage: Tidybook [-v<verbosity>] [-l<logging>] [COMMAND [OPTIONS]]\n"
                                  "       Tidybook --help | --version\n\n"
                                  "Tidybook keeps Safari's bookmarks in order. Without a command it opens its\n"
                                  "windows (and, without a display, prints what they would show). Commands:\n");
    for (const Command &c : kCommands)
        text += QStringLiteral("  Tidybook ") + QLatin1String(c.synopsis) + u'\n';
    text += QStringLiteral("\nPATH defaults to ~/Library/Safari/Bookmarks.plist. Exit statuses: 0 done, 2 usage error,\n"
                           "3 the bookmarks file could not be read (or is not one), 4 it could not be written (it is\n"
                           "left as it was), 5 it was written but the settings could not be stored.\n"
                           "-v<n> sets how much is shown (8 everything), -l<n> how much is logged (0 to 5).\n");
    return text;
}

int runCommand(const QStringList &args, Io io)
{
    QStringList rest;
    for (const QString &arg : args)
        if (!isDiagnosticOption(arg))
            rest << arg;
    // Nothing left once the diagnostic options are dropped is a usage error: the usage goes to
    // standard error with status 2, not to standard output as with --help.
    if (rest.isEmpty()) {
        io.err << usage();
        return kExitUsage;
    }
    // Taking the word off the front means the command's Arguments see only its own options, so a
    // leftover word in rest() is really unexpected.
    const QString word = rest.takeFirst();
    if (word == u"--help" || word == u"-h") {
        io.out << usage();
        return kExitOk;
    }
    if (word == u"--version") {
        io.out << bundleInfoString(QStringLiteral("CFBundleShortVersionString")) << u'\n';
        return kExitOk;
    }
    for (const Command &c : kCommands) {
        if (word != QLatin1String(c.word))
            continue;
        Arguments arguments(rest);
        return c.run(arguments, io);
    }
    // An unknown word gets the error line and then the full usage, both on standard error, with
    // status 2.
    io.err << QStringLiteral("Tidybook: unknown command \"%1\"\n\n").arg(word) << usage();
    return kExitUsage;
}

} // namespace tidybook::cli
