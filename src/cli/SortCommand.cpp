#include "cli/Commands.h"

namespace tidybook::cli {

int runSort(Arguments &, Io io)
{
    io.err << QStringLiteral("Tidybook sort: not available yet\n");
    return kExitFailure;
}

} // namespace tidybook::cli
