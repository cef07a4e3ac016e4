#include "cli/Commands.h"

namespace tidybook::cli {

int runPrefs(Arguments &, Io io)
{
    io.err << QStringLiteral("Tidybook prefs: not available yet\n");
    return kExitFailure;
}

} // namespace tidybook::cli
