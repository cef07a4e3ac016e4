#pragma once

#include <cstddef>

namespace tidybook {

// Where a producer writes a file's bytes, piece by piece.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be written; the producer then stops.
    virtual bool write(const char *data, std::size_t size) = 0;
};

} // namespace tidybook
