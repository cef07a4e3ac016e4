#include "sort/SortKeys.h"

#include "platform/CaseFolding.h"
#include "platform/Log.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <QChar>
#include <QLocale>
#include <QUrl>

#include <algorithm>

namespace tidybook {

FoldedText caseFolded(QStringView text) { return caseFoldedText(text); }

int compareFolded(std::u32string_view a, std::u32string_view b)
{
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
}

FoldedText withNumbersByValue(FoldedText folded)
{
    // Each run becomes '0' (so that it meets other characters where its digits would), one more
    // than the number of its significant digits, and those digits: as units of a plain
    // comparison, fewer digits go first, then the smaller value. A '0' in the result always
    // starts a run, so two runs always meet unit by unit. When a run has leading zeros, a unit
    // below every other follows the whole text, then the number of leading zeros of each run:
    // texts equal but for them compare by the first run whose zeros differ, fewer first (no
    // zeros at all compares as zeros that are all 0).
    const auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    if (std::none_of(folded.cbegin(), folded.cend(), isDigit))
        return folded;
    FoldedText out;
    out.reserve(folded.size() + 16);
    bool anyZeros = false;
    for (size_t i = 0; i < folded.size();) {
        size_t start = i;
        while (i < folded.size() && !isDigit(folded[i]))
            ++i;
        out.append(folded, start, i - start);
        if (i == folded.size())
            break;
        start = i;
        while (i < folded.size() && folded[i] == U'0')
            ++i;
        anyZeros = anyZeros || i > start;
        start = i;
        while (i < folded.size() && isDigit(folded[i]))
            ++i;
        out += U'0';
        out += static_cast<char32_t>(i - start + 1);
        out.append(folded, start, i - start);
    }
    if (anyZeros) {
        out += U'\0';
        for (size_t i = 0; i < folded.size();) {
            if (!isDigit(folded[i])) {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < folded.size() && folded[i] == U'0')
                ++i;
            out += static_cast<char32_t>(i - start);
            while (i < folded.size() && isDigit(folded[i]))
                ++i;
        }
    }
    return out;
}

namespace {

bool hasSurrogates(const QString &text)
{
    for (const QChar c : text)
        if (c.isSurrogate())
            return true;
    return false;
}

} // namespace

PhraseFilter::PhraseFilter(const QStringList &phrases)
{
    for (const QString &phrase : phrases) {
        if (phrase.isEmpty())
            continue; // removes nothing
        m_phrases.push_back({phrase, caseFolded(phrase), !hasSurrogates(phrase)});
    }
}

FoldedText PhraseFilter::filteredAndFolded(const QString &text) const
{
    FoldedText folded;
    filter(text, folded);
    return folded;
}

QString PhraseFilter::filtered(const QString &text) const
{
    FoldedText folded;
    return filter(text, folded);
}

QString PhraseFilter::filter(const QString &text, FoldedText &folded) const
{
    QString current = text;
    folded = caseFolded(current);
    for (const Phrase &phrase : m_phrases) {
        // A case-insensitive match compares folded units, so a phrase without surrogates can
        // only occur where its folded text occurs in the folded text. Otherwise ask QString.
        if (phrase.screenable && folded.find(phrase.folded) == FoldedText::npos)
            continue;
        QString next = current;
        next.replace(phrase.text, QString(), Qt::CaseInsensitive);
        if (next.size() != current.size()) {
            current = std::move(next);
            folded = caseFolded(current);
        }
    }
    return current;
}

namespace {

FoldedText textKey(QStringView text, bool numbersByValue)
{
    FoldedText folded = caseFolded(text);
    return numbersByValue ? withNumbersByValue(std::move(folded)) : folded;
}

} // namespace

AddressKey addressKey(const QString &address, bool numbersByValue)
{
    AddressKey key;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        key.state = AddressState::NotAURL;
        key.text = textKey(address, numbersByValue);
        return key;
    }
    const QString host = url.host();
    if (host.isEmpty()) {
        key.state = AddressState::NoHost;
        key.text = textKey(address, numbersByValue);
        return key;
    }
    key.state = AddressState::Parsed;
    const QList<QStringView> labels = QStringView(host).split(u'.');
    key.labels.reserve(static_cast<size_t>(labels.size()));
    for (auto it = labels.crbegin(); it != labels.crend(); ++it)
        key.labels.push_back(caseFolded(*it));
    key.path = textKey(url.path(), numbersByValue);
    return key;
}

AddressKey notAnAddressKey(const QString &text, bool numbersByValue)
{
    AddressKey key;
    key.state = AddressState::NotAnAddress;
    key.text = textKey(text, numbersByValue);
    return key;
}

int compareAddressKeys(const AddressKey &a, const QString &aText, const AddressKey &b, const QString &bText)
{
    const bool aFails = a.state != AddressState::Parsed;
    const bool bFails = b.state != AddressState::Parsed;
    if (aFails || bFails) {
        // Counted per comparison; with both failing, the first one's failure is the one told.
        if (a.state != AddressState::NotAnAddress && b.state != AddressState::NotAnAddress) {
            if (a.state == AddressState::NotAURL || b.state == AddressState::NotAURL) {
                ++gnFailURL;
                GVLog(4, "Failed to get url for %@\n", a.state == AddressState::NotAURL ? aText : bText);
            } else {
                ++gnFailHost;
                GVLog(4, "Failed to get host for %@\n", a.state == AddressState::NoHost ? aText : bText);
            }
        }
        if (aFails && bFails)
            return compareFolded(a.text, b.text);
        return aFails ? -1 : 1;
    }
    const size_t common = std::min(a.labels.size(), b.labels.size());
    for (size_t i = 0; i < common; ++i)
        if (const int c = compareFolded(a.labels[i], b.labels[i]))
            return c;
    if (a.labels.size() != b.labels.size())
        return a.labels.size() > b.labels.size() ? 1 : -1; // labels left over go after
    return compareFolded(a.path, b.path);
}

QCollator languageCollator(bool numbersByValue)
{
    QLocale locale = QLocale().collation();
    // The C locale's collation is the order of the code units; the Unicode default order (which
    // is English's) is the order of people who did not name a language.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(numbersByValue);
    return collator;
}

CompareSettings CompareSettings::current()
{
    CompareSettings settings{gSortBy, gPutFoldersAtTop, gFilterIgnoredPrefixes, gSortNumbersByValue, nullptr};
    if (gSortByLanguage)
        settings.collator = std::make_shared<const QCollator>(languageCollator(gSortNumbersByValue));
    return settings;
}

WalkFailures WalkFailures::now() { return {gnFailTitleChild, gnFailTitleNode, gnFailTitleString}; }

void WalkFailures::restore() const
{
    gnFailTitleChild = titleChild;
    gnFailTitleNode = titleNode;
    gnFailTitleString = titleString;
}

SortKey makeSortKey(const TargetString &target, const CompareSettings &settings, const PhraseFilter &filter)
{
    SortKey key;
    key.isFolder = target.isFolder;
    key.hasText = target.text.has_value();
    if (key.hasText)
        key.text = *target.text;
    if (settings.comparesByAddress(key.isFolder)) {
        key.address = key.isFolder || !key.hasText ? notAnAddressKey(key.text, settings.numbersByValue)
                                                   : addressKey(key.text, settings.numbersByValue);
        return key;
    }
    if (settings.collates(key.isFolder)) {
        key.collated = settings.collator->sortKey(settings.filterIgnoredPrefixes ? filter.filtered(key.text) : key.text);
        return key;
    }
    key.folded = settings.filterIgnoredPrefixes ? filter.filteredAndFolded(key.text) : caseFolded(key.text);
    if (settings.numbersByValue)
        key.folded = withNumbersByValue(std::move(key.folded));
    return key;
}

int compareSortKeys(const SortKey &a, const SortKey &b, const CompareSettings &settings)
{
    if (a.isFolder != b.isFolder && settings.putFoldersAtTop)
        return a.isFolder ? -1 : 1;
    // With folders at top, two items that reach here are both folders or both bookmarks, so both
    // compare the same way.
    if (settings.comparesByAddress(a.isFolder))
        return compareAddressKeys(a.address, a.text, b.address, b.text);
    if (a.collated && b.collated) {
        const int c = a.collated->compare(*b.collated);
        return (c > 0) - (c < 0);
    }
    return compareFolded(a.folded, b.folded);
}

} // namespace tidybook
