#pragma once

#include "cli/CommandLine.h"

namespace tidybook::cli {

// One function per command; each takes the arguments after the command word.
int runOutline(Arguments &args, Io io);
int runSort(Arguments &args, Io io);
int runDupes(Arguments &args, Io io);
int runPrefs(Arguments &args, Io io);
int runRestore(Arguments &args, Io io);

} // namespace tidybook::cli
