#include "dupes/SimilarAddress.h"

#include <algorithm>

namespace tidybook {

namespace {

// Starts every similar form: no address of a bookmarks file holds it (XML has no way to write
// it), so a similar form never meets the exact form of another address.
constexpr QChar kSimilarFormMark = QChar(0);

qsizetype indexOfAny(QStringView text, qsizetype from, QStringView characters)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (characters.contains(text[i]))
            return i;
    return text.size();
}

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isIndexPage(QStringView segment)
{
    return segment == u"index.html" || segment == u"index.htm" || segment == u"index.php";
}

} // namespace

SimilarAddresses::SimilarAddresses(const QStringList &ignoredParameters)
{
    for (const QString &name : ignoredParameters) {
        if (name.endsWith(u'*'))
            m_prefixes << name.chopped(1);
        else
            m_names << name;
    }
}

bool SimilarAddresses::ignoresParameter(QStringView name) const
{
    for (const QString &whole : m_names)
        if (name.compare(whole, Qt::CaseInsensitive) == 0)
            return true;
    for (const QString &prefix : m_prefixes)
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

QString SimilarAddresses::form(const QString &address) const
{
    const QStringView s(address);
    const qsizetype colon = s.indexOf(u':');
    if (colon <= 0)
        return address;
    const QStringView scheme = s.left(colon);
    const bool https = scheme.compare(u"https", Qt::CaseInsensitive) == 0;
    if (!https && scheme.compare(u"http", Qt::CaseInsensitive) != 0)
        return address;
    if (s.mid(colon + 1, 2) != u"//")
        return address;

    // The authority: [user information@]host[:port].
    const qsizetype authorityStart = colon + 3;
    const qsizetype authorityEnd = indexOfAny(s, authorityStart, u"/?#");
    const QStringView authority = s.mid(authorityStart, authorityEnd - authorityStart);
    const qsizetype at = authority.lastIndexOf(u'@');
    const QStringView userInformation = authority.left(at + 1); // with its "@"
    const QStringView hostAndPort = authority.mid(at + 1);
    QStringView host = hostAndPort;
    QStringView port;
    bool hasPort = false;
    if (hostAndPort.startsWith(u'[')) { // an IPv6 address
        const qsizetype close = hostAndPort.indexOf(u']');
        if (close < 0)
            return address;
        host = hostAndPort.left(close + 1);
        const QStringView rest = hostAndPort.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return address;
        hasPort = !rest.isEmpty();
        port = rest.mid(1);
    } else if (const qsizetype portColon = hostAndPort.lastIndexOf(u':'); portColon >= 0) {
        host = hostAndPort.left(portColon);
        port = hostAndPort.mid(portColon + 1);
        hasPort = true;
    }
    if (host.isEmpty() || !allDigits(port))
        return address;
    QString result;
    result.reserve(address.size() + 1);
    result += kSimilarFormMark;
    result += userInformation;
    QString lowerHost = host.toString().toLower();
    if (lowerHost.startsWith(u"www.") && lowerHost.size() > 4)
        lowerHost.remove(0, 4);
    result += lowerHost;
    // An empty port is the default one too.
    if (hasPort && !port.isEmpty()) {
        bool ok = false;
        const int number = port.toInt(&ok);
        if (!ok || number != (https ? 443 : 80))
            result += u':' + port;
    }

    // The path.
    const qsizetype pathEnd = indexOfAny(s, authorityEnd, u"?#");
    QStringView path = s.mid(authorityEnd, pathEnd - authorityEnd);
    if (path.isEmpty())
        path = u"/";
    if (const qsizetype lastSlash = path.lastIndexOf(u'/'); isIndexPage(path.mid(lastSlash + 1)))
        path = path.left(lastSlash + 1);
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    result += path;

    // The query, without the ignored parameters (and without empty ones); the fragment goes.
    if (pathEnd < s.size() && s[pathEnd] == u'?') {
        const qsizetype queryEnd = indexOfAny(s, pathEnd + 1, u"#");
        const QStringView query = s.mid(pathEnd + 1, queryEnd - pathEnd - 1);
        bool first = true;
        for (const QStringView parameter : query.split(u'&')) {
            if (parameter.isEmpty() || ignoresParameter(parameter.left(parameter.indexOf(u'='))))
                continue;
            result += first ? u'?' : u'&';
            result += parameter;
            first = false;
        }
    }
    return result;
}

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'%' || c == u'~';
}

std::vector<TextRange> words(const QString &text)
{
    std::vector<TextRange> result;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + 1;
        if (isWordCharacter(text[i]))
            while (end < text.size() && isWordCharacter(text[end]))
                ++end;
        result.push_back({i, end - i});
        i = end;
    }
    return result;
}

// The ranges of the words that are not kept, adjacent ones joined.
std::vector<TextRange> markedRanges(const std::vector<TextRange> &wordsOfText, const std::vector<bool> &kept)
{
    std::vector<TextRange> ranges;
    for (std::size_t k = 0; k < wordsOfText.size(); ++k) {
        if (kept[k])
            continue;
        const TextRange &w = wordsOfText[k];
        if (!ranges.empty() && ranges.back().start + ranges.back().length == w.start)
            ranges.back().length += w.length;
        else
            ranges.push_back(w);
    }
    return ranges;
}

} // namespace

AddressDifferences addressDifferences(const QString &first, const QString &second)
{
    const std::vector<TextRange> a = words(first);
    const std::vector<TextRange> b = words(second);
    const auto word = [](const QString &text, const TextRange &r) { return QStringView(text).mid(r.start, r.length); };
    std::vector<bool> keptA(a.size(), false);
    std::vector<bool> keptB(b.size(), false);
    // The words both begin and end with are the same in both.
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && word(first, a[head]) == word(second, b[head]))
        keptA[head] = keptB[head] = true, ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head
           && word(first, a[a.size() - 1 - tail]) == word(second, b[b.size() - 1 - tail])) {
        keptA[a.size() - 1 - tail] = keptB[b.size() - 1 - tail] = true;
        ++tail;
    }
    // Between them, the longest common subsequence of words, while the table stays small (an
    // address of thousands of words keeps only its common head and tail).
    const std::size_t n = a.size() - head - tail;
    const std::size_t m = b.size() - head - tail;
    constexpr std::size_t kMaxCells = 1u << 22;
    if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kMaxCells) {
        std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t & { return lcs[i * (m + 1) + j]; };
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                at(i, j) = word(first, a[head + i]) == word(second, b[head + j]) ? at(i + 1, j + 1) + 1
                                                                                : std::max(at(i + 1, j), at(i, j + 1));
        for (std::size_t i = 0, j = 0; i < n && j < m;) {
            if (word(first, a[head + i]) == word(second, b[head + j])) {
                keptA[head + i] = keptB[head + j] = true;
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    return {markedRanges(a, keptA), markedRanges(b, keptB)};
}

} // namespace tidybook
