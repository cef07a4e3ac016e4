#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tidybook {

// The similar form of addresses: http and https alike, the host's case, one leading "www." and
// the scheme's default port ignored, an empty path the same as "/", a last "index.html",
// "index.htm" or "index.php" and one trailing "/" ignored, the ignored query parameters and the
// fragment dropped. Addresses that are not http or https addresses with a host keep their exact
// form. Two bookmarks whose addresses have the same similar form count as duplicates when the
// user asks for similar addresses.
class SimilarAddresses final
{
public:
    // Parameter names, compared without regard to case; a trailing "*" matches any rest of a name.
    explicit SimilarAddresses(const QStringList &ignoredParameters);

    // The form in which similar addresses are the same text. The address must already be in the
    // form in which canonically equivalent texts are equal (NFC). A similar form never equals the
    // exact form of any address (it starts with a character no address holds).
    QString form(const QString &address) const;
    // Whether a query parameter of that name is ignored.
    bool ignoresParameter(QStringView name) const;

private:
    QStringList m_names;    // whole names
    QStringList m_prefixes; // names that end in "*", without it
};

// A run of characters of a text.
struct TextRange
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextRange &) const = default;
};

// Where two addresses differ: the parts of each that the other lacks, compared word by word (a
// word is a run of letters, digits and "_-%~"; every other character is a word of its own), so
// that "http://www.a.com/x?utm_source=y" and "https://a.com/x" mark "http", "www." and
// "?utm_source=y" in the first and "https" in the second. Adjacent marked words make one range.
struct AddressDifferences
{
    std::vector<TextRange> first;
    std::vector<TextRange> second;
};
AddressDifferences addressDifferences(const QString &first, const QString &second);

} // namespace tidybook
