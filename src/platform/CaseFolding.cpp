/*
 * Folds text to UTF-32 one character at a time. ASCII letters are lowered by arithmetic, and any
 * other character is looked up by binary search in a table that maps it to up to three folded
 * characters. caseFoldedText splits the UTF-16 input into code points first, pairing surrogates.
 * compareIgnoringCase folds both sides before comparing.
 */
#include "platform/CaseFolding.h"

#include <QChar>

#include <algorithm>
#include <iterator>

namespace tidybook {

namespace {

struct Folding
{
    char32_t character;
    // Up to three characters, ended by a zero when fewer are used. A full row has no zero, so the
    // loop below stops at the array's end.
    char32_t folded[3];
};

constexpr Folding kFoldings[] = {
#include "platform/CaseFoldingTable.inc"
};

void appendFolded(char32_t c, std::u32string &out)
{
    if (c < 0x80) {
        out += (c >= U'A' && c <= U'Z') ? char32_t(c + 0x20) : c;
        return;
    }
    // lower_bound needs kFoldings sorted by character in ascending order. An entry out of order
    // would not be found, and its character would pass through unfolded.
    const auto it = std::lower_bound(std::begin(kFoldings), std::end(kFoldings), c,
                                     [](const Folding &f, char32_t x) { return f.character < x; });
    if (it == std::end(kFoldings) || it->character != c) {
        out += c;
        return;
    }
    for (const char32_t f : it->folded) {
        if (!f)
            break;
        out += f;
    }
}

} // namespace

std::u32string caseFoldedText(QStringView text)
{
    std::u32string out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // A valid pair is combined into one code point, e.g. U+D83D U+DE00 gives U+1F600. A lone
        // surrogate is handed on as its own code unit.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendFolded(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()), out);
            ++i;
        } else {
            appendFolded(c, out);
        }
    }
    return out;
}

int compareIgnoringCase(QStringView a, QStringView b)
{
    const int c = caseFoldedText(a).compare(caseFoldedText(b));
    // Reduces compare's result of any size to its sign, e.g. 5 gives (1) - (0) = 1.
    return (c > 0) - (c < 0);
}

} // namespace tidybook
