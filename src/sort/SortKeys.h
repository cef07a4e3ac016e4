#pragma once

#include "bookmarks/BookmarkWalk.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tidybook {

// Sort keys: what the comparison of two items needs, computed once per item so that sorting a
// list compares precomputed values only. Comparing two keys gives exactly what comparing the two
// items' texts directly gives (CompareBranches): the same answer and the same failure counts and
// log lines, comparison by comparison.

// Text folded for case-insensitive comparison: Unicode full case folding, one character at a
// time, no locale rules ("Straße" and "STRASSE" fold alike; "Σ", "σ" and "ς" all fold to "σ").
using FoldedText = std::u32string;

FoldedText caseFolded(QStringView text);
// Three-way comparison of two folded texts (-1, 0 or 1): compareIgnoringCase of their sources.
int compareFolded(std::u32string_view a, std::u32string_view b);

// The ignored phrases, prepared once for many texts: removing them gives what
// RemakeStringWithIgnoredPrefixesFilteredOut gives, but skips a phrase when the folded text
// shows that it cannot occur.
class PhraseFilter final
{
public:
    explicit PhraseFilter(const QStringList &phrases);
    // The text with every phrase removed (phrase by phrase, case-insensitively), folded.
    FoldedText filteredAndFolded(const QString &text) const;

private:
    struct Phrase
    {
        QString text;
        FoldedText folded;
        bool screenable = false; // no surrogates: a folded substring search tells whether it occurs
    };
    std::vector<Phrase> m_phrases;
};

// How an address fared when read for the domain, host and path order.
enum class AddressState : std::uint8_t { Parsed, NotAURL, NoHost };

struct AddressKey
{
    AddressState state = AddressState::NotAURL;
    std::vector<FoldedText> labels; // the host's labels, last (top-level domain) first
    FoldedText path;                // without query or fragment, percent-decoded
};

// Reads an address as a URL (strict parsing). Any URL that parses has a path, possibly empty.
AddressKey addressKey(const QString &address);
// The domain, host and path order of two read addresses; counts gnFailURL and gnFailHost and logs
// at level 4 naming the failing text, as CompareByDomainHostPath does.
int compareAddressKeys(const AddressKey &a, const QString &aText, const AddressKey &b, const QString &bText);

// What the comparison reads from the settings, taken once per sort.
struct CompareSettings
{
    int sortBy = kSortByTitle;
    bool putFoldersAtTop = false;
    bool filterIgnoredPrefixes = false;

    static CompareSettings current();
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
    QString text;          // the target text as found (for log lines)
    FoldedText folded;     // the text, filtered when asked, folded: for the comparison by text
    AddressKey address;    // for the comparison by domain, host and path
    WalkFailures walkFailures; // what a walk of this item adds to the counters
};

// The key of an item from its target string. Only the parts that the settings can ask for are
// computed.
SortKey makeSortKey(const TargetString &target, const CompareSettings &settings, const PhraseFilter &filter);

// CompareBranches over two keys (without the walks' failures: the caller adds those).
int compareSortKeys(const SortKey &a, const SortKey &b, const CompareSettings &settings);

} // namespace tidybook
