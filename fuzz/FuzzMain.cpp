// The libFuzzer entry point (built with clang: make fuzz).
#include "FuzzReader.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tidybook::fuzz::runOneInput(data, size);
    return 0;
}
