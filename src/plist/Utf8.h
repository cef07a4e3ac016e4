#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tidybook {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const char *data, std::size_t size);

// Appends the code point's UTF-8 bytes (the caller passes a valid code point).
void appendUtf8(std::string &out, std::uint32_t cp);

} // namespace tidybook
