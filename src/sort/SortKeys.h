#pragma once

#include "bookmarks/BookmarkWalk.h"

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidybook {

// Sort keys: what the comparison of two items needs, computed once per item so that sorting a
// list compares precomputed values only. Comparing two keys gives exactly what comparing the two
// items' texts directly gives (CompareBranches): the same answer and the same failure counts and
// log lines, comparison by comparison.
//
// The comparison is an ordering (a strict weak ordering once "goes first" is read as "less"):
// whatever order a list is in, sorting it gives the same order up to items that compare equal,
// so sorting a sorted list moves nothing. An item without a key has the empty key; an address
// that cannot be read goes before every address that can, and two such addresses compare by
// their text.

// Text folded for case-insensitive comparison: Unicode full case folding, one character at a
// time, no locale rules ("Straße" and "STRASSE" fold alike; "Σ", "σ" and "ς" all fold to "σ").
using FoldedText = std::u32string;

FoldedText caseFolded(QStringView text);
// Three-way comparison of two folded texts (-1, 0 or 1): compareIgnoringCase of their sources.
int compareFolded(std::u32string_view a, std::u32string_view b);
// A folded text whose runs of the digits 0-9 compare by their value ("2" < "9" < "10" < "10a"),
// when compared with compareFolded; texts that are equal but for the leading zeros of their runs
// compare by the first run whose zeros differ, fewer first ("7" < "07", "07a" < "7b"). Everything
// else compares as in the folded text itself: a run sorts where its digits sort among other
// characters.
FoldedText withNumbersByValue(FoldedText folded);

// The ignored phrases, prepared once for many texts: removing them gives what
// RemakeStringWithIgnoredPrefixesFilteredOut gives, but skips a phrase when the folded text
// shows that it cannot occur.
class PhraseFilter final
{
public:
    explicit PhraseFilter(const QStringList &phrases);
    // The text with every phrase removed (phrase by phrase, case-insensitively), folded.
    FoldedText filteredAndFolded(const QString &text) const;
    // The same text unfolded.
    QString filtered(const QString &text) const;

private:
    // The text with the phrases removed; folded is set to its folded text.
    QString filter(const QString &text, FoldedText &folded) const;

    struct Phrase
    {
        QString text;
        FoldedText folded;
        bool screenable = false; // no surrogates: a folded substring search tells whether it occurs
    };
    std::vector<Phrase> m_phrases;
};

// How an address fared when read for the domain, host and path order. The last one is what no
// address was read for: a folder's name among addresses, an item without a key; it sorts with
// the addresses that cannot be read, and is counted and logged nowhere.
enum class AddressState : std::uint8_t { Parsed, NotAURL, NoHost, NotAnAddress };

struct AddressKey
{
    AddressState state = AddressState::NotAURL;
    std::vector<FoldedText> labels; // the host's labels, last (top-level domain) first
    FoldedText path;                // without query or fragment, percent-decoded
    FoldedText text;                // unless Parsed: the whole text, for ordering it among its like
};

// Reads an address as a URL (strict parsing). Any URL that parses has a path, possibly empty.
// With numbersByValue, the path's runs of digits compare by value (the host's never do), as do
// those of a text that does not parse.
AddressKey addressKey(const QString &address, bool numbersByValue = false);
// A text that is not an address (a folder's name, the empty key) placed among addresses.
AddressKey notAnAddressKey(const QString &text, bool numbersByValue = false);
// The domain, host and path order of two read addresses. An address that cannot be read goes
// before one that can, and two of them compare by their text, case-insensitively. Counts
// gnFailURL and gnFailHost and logs at level 4 naming the failing text, as CompareByDomainHostPath
// does (nothing is counted when either key is NotAnAddress).
int compareAddressKeys(const AddressKey &a, const QString &aText, const AddressKey &b, const QString &bText);

// The collation by which titles are compared in the order of the user's language: the
// application's locale (the system's), or the Unicode default order where that locale names no
// language (C, POSIX); case-insensitive; numbers by value when asked.
QCollator languageCollator(bool numbersByValue);

// What the comparison reads from the settings, taken once per sort.
struct CompareSettings
{
    int sortBy = kSortByTitle;
    bool putFoldersAtTop = false;
    bool filterIgnoredPrefixes = false;
    bool numbersByValue = false;
    // Set when titles compare by the collation of the user's language (languageCollator).
    std::shared_ptr<const QCollator> collator;

    static CompareSettings current();
    // Whether the item's text compares through the collator (otherwise folded): the titles and
    // names that are compared with titles and names only. Addresses never are.
    bool collates(bool isFolder) const
    {
        return collator && (sortBy == kSortByTitle || (isFolder && putFoldersAtTop));
    }
    // Whether the item compares in the domain, host and path order: bookmarks, and with folders
    // mixed among them, folders too (whose names then sort with the addresses that cannot be read).
    bool comparesByAddress(bool isFolder) const
    {
        return sortBy == kSortByDomainHostPath && (!isFolder || !putFoldersAtTop);
    }
};

// Counts of the walk's failures (the gnFailTitle* counters) that one walk of an item caused.
struct WalkFailures
{
    int titleChild = 0;
    int titleNode = 0;
    int titleString = 0;

    static WalkFailures now();
    WalkFailures operator-(const WalkFailures &other) const
    {
        return {titleChild - other.titleChild, titleNode - other.titleNode, titleString - other.titleString};
    }
    bool any() const { return titleChild != 0 || titleNode != 0 || titleString != 0; }
    void restore() const;
};

struct SortKey
{
    bool isFolder = false;
    bool hasText = false;
    QString text;              // the target text as found (for log lines); empty without one
    FoldedText folded;         // the text, filtered when asked, folded: for the comparison by text
    std::optional<QCollatorSortKey> collated; // the same, collated, where the settings collate it
    AddressKey address;        // for the comparison by domain, host and path
    WalkFailures walkFailures; // what a walk of this item adds to the counters
};

// The key of an item from its target string; an item without a target has the empty text. Only
// the parts that the settings ask for are computed.
SortKey makeSortKey(const TargetString &target, const CompareSettings &settings, const PhraseFilter &filter);

// CompareBranches over two keys (without the walks' failures: the caller adds those).
int compareSortKeys(const SortKey &a, const SortKey &b, const CompareSettings &settings);

} // namespace tidybook
