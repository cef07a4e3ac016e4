#include "sort/SortKeys.h"

#include "platform/CaseFolding.h"
#include "platform/Log.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <QChar>
#include <QUrl>

namespace tidybook {

FoldedText caseFolded(QStringView text) { return caseFoldedText(text); }

int compareFolded(std::u32string_view a, std::u32string_view b)
{
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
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
    QString current = text;
    FoldedText folded = caseFolded(current);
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
    return folded;
}

AddressKey addressKey(const QString &address)
{
    AddressKey key;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        key.state = AddressState::NotAURL;
        return key;
    }
    const QString host = url.host();
    if (host.isEmpty()) {
        key.state = AddressState::NoHost;
        return key;
    }
    key.state = AddressState::Parsed;
    const QList<QStringView> labels = QStringView(host).split(u'.');
    key.labels.reserve(static_cast<size_t>(labels.size()));
    for (auto it = labels.crbegin(); it != labels.crend(); ++it)
        key.labels.push_back(caseFolded(*it));
    key.path = caseFolded(url.path());
    return key;
}

int compareAddressKeys(const AddressKey &a, const QString &aText, const AddressKey &b, const QString &bText)
{
    if (a.state == AddressState::NotAURL || b.state == AddressState::NotAURL) {
        ++gnFailURL;
        if (a.state == AddressState::NotAURL) {
            GVLog(4, "Failed to get url for %@\n", aText);
            return -1;
        }
        GVLog(4, "Failed to get url for %@\n", bText);
        return 1;
    }
    if (a.state == AddressState::NoHost || b.state == AddressState::NoHost) {
        ++gnFailHost;
        if (a.state == AddressState::NoHost) {
            GVLog(4, "Failed to get host for %@\n", aText);
            return -1;
        }
        GVLog(4, "Failed to get host for %@\n", bText);
        return 1;
    }
    const size_t common = std::min(a.labels.size(), b.labels.size());
    for (size_t i = 0; i < common; ++i)
        if (const int c = compareFolded(a.labels[i], b.labels[i]))
            return c;
    if (a.labels.size() != b.labels.size())
        return a.labels.size() > b.labels.size() ? 1 : -1; // labels left over go after
    return compareFolded(a.path, b.path);
}

CompareSettings CompareSettings::current() { return {gSortBy, gPutFoldersAtTop, gFilterIgnoredPrefixes}; }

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
    if (!key.hasText)
        return key; // equal to everything that folders-first does not decide
    key.text = *target.text;
    const bool byAddress = settings.sortBy == kSortByDomainHostPath;
    // By domain, a bookmark compared first is compared by address (with a folder too, when folders
    // are mixed); a folder compared first is compared by text (with a bookmark too, likewise).
    const bool needsText = !byAddress || key.isFolder || !settings.putFoldersAtTop;
    const bool needsAddress = byAddress && (!key.isFolder || !settings.putFoldersAtTop);
    if (needsText)
        key.folded = settings.filterIgnoredPrefixes ? filter.filteredAndFolded(key.text) : caseFolded(key.text);
    if (needsAddress)
        key.address = addressKey(key.text);
    return key;
}

int compareSortKeys(const SortKey &a, const SortKey &b, const CompareSettings &settings)
{
    if (a.isFolder != b.isFolder && settings.putFoldersAtTop)
        return a.isFolder ? -1 : 1;
    if (!a.hasText || !b.hasText)
        return 0;
    if (settings.sortBy == kSortByDomainHostPath && !a.isFolder)
        return compareAddressKeys(a.address, a.text, b.address, b.text);
    return compareFolded(a.folded, b.folded);
}

} // namespace tidybook
