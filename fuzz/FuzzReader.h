#pragma once

#include <cstddef>
#include <cstdint>

namespace tidybook::fuzz {

// Everything the program does with a bookmarks file, on arbitrary bytes: read (XML or binary),
// walk every node, sort with each kind of key, analyse the duplicates and delete one copy of
// each pair, then render both forms. Checks along the way that what is rendered reads back and
// renders the same. Aborts (a finding) only when such a check fails; bad input must simply be
// refused.
void runOneInput(const std::uint8_t *data, std::size_t size);

} // namespace tidybook::fuzz
