#include "cli/Commands.h"

namespace tidybook::cli {

int runDupes(Arguments &, Io io)
{
    io.err << QStringLiteral("Tidybook dupes: not available yet\n");
    return kExitFailure;
}

} // namespace tidybook::cli
