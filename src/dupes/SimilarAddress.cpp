#include "dupes/SimilarAddress.h"

#include <algorithm>

namespace tidybook {

namespace {

// Starts every similar form: no address of a bookmarks file holds it (XML has no way to write
// it), so a similar form never meets the exact form of another address.
constexpr QChar kSimilarFormMark = QChar(0);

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
    // One pass each over the scheme, the authority, the path and the query, on the characters
    // themselves: this runs for every bookmark of every analysis.
    const QChar *const text = address.constData();
    const qsizetype size = address.size();
    const auto at = [&](qsizetype i) { return i < size ? text[i].unicode() : char16_t(0); };
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // "http://" or "https://", in any case.
    if (size < 7 || lower(at(0)) != u'h' || lower(at(1)) != u't' || lower(at(2)) != u't' || lower(at(3)) != u'p')
        return address;
    const bool https = lower(at(4)) == u's';
    const qsizetype colon = https ? 5 : 4;
    if (at(colon) != u':' || at(colon + 1) != u'/' || at(colon + 2) != u'/')
        return address;

    // The authority: [user information@]host[:port], up to the first "/", "?" or "#".
    const qsizetype authorityStart = colon + 3;
    qsizetype authorityEnd = authorityStart;
    qsizetype lastAt = -1;
    for (; authorityEnd < size; ++authorityEnd) {
        const char16_t c = text[authorityEnd].unicode();
        if (c == u'/' || c == u'?' || c == u'#')
            break;
        if (c == u'@')
            lastAt = authorityEnd;
    }
    const qsizetype hostStart = lastAt >= 0 ? lastAt + 1 : authorityStart;
    qsizetype hostEnd = authorityEnd;
    qsizetype portStart = -1; // after the colon
    if (at(hostStart) == u'[') { // an IPv6 address
        qsizetype close = hostStart;
        while (close < authorityEnd && text[close] != u']')
            ++close;
        if (close == authorityEnd)
            return address;
        hostEnd = close + 1;
        if (hostEnd < authorityEnd) {
            if (text[hostEnd] != u':')
                return address;
            portStart = hostEnd + 1;
        }
    } else {
        for (qsizetype i = authorityEnd; i-- > hostStart;) {
            if (text[i] == u':') {
                hostEnd = i;
                portStart = i + 1;
                break;
            }
        }
    }
    if (hostEnd == hostStart)
        return address;
    int port = 0;
    for (qsizetype i = portStart < 0 ? authorityEnd : portStart; i < authorityEnd; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return address;
        port = std::min(port * 10 + (c - u'0'), 100000);
    }
    // An empty port is the default one too.
    const bool keepPort = portStart >= 0 && portStart < authorityEnd && port != (https ? 443 : 80);

    QString result;
    result.reserve(size + 1);
    result += kSimilarFormMark;
    result += QStringView(text + authorityStart, text + hostStart); // user information, with its "@"
    // The host in lower case, without one leading "www.".
    qsizetype host = hostStart;
    if (hostEnd - hostStart > 4 && lower(at(host)) == u'w' && lower(at(host + 1)) == u'w' && lower(at(host + 2)) == u'w'
        && at(host + 3) == u'.')
        host += 4;
    for (; host < hostEnd; ++host) {
        const QChar c = text[host];
        result += c.unicode() < 0x80 ? QChar(lower(c.unicode())) : c.toLower();
    }
    if (keepPort) {
        result += u':';
        result += QStringView(text + portStart, text + authorityEnd);
    }

    // The path: empty is "/", a last index page goes, then one trailing "/".
    qsizetype pathEnd = authorityEnd;
    while (pathEnd < size && text[pathEnd] != u'?' && text[pathEnd] != u'#')
        ++pathEnd;
    QStringView path(text + authorityEnd, text + pathEnd);
    if (path.isEmpty())
        path = u"/";
    if (const qsizetype lastSlash = path.lastIndexOf(u'/'); isIndexPage(path.mid(lastSlash + 1)))
        path = path.left(lastSlash + 1);
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    result += path;

    // The query, without the ignored parameters (and without empty ones); the fragment goes.
    if (pathEnd < size && text[pathEnd] == u'?') {
        bool first = true;
        for (qsizetype start = pathEnd + 1; start < size && text[start] != u'#';) {
            qsizetype end = start;
            qsizetype equals = -1;
            for (; end < size && text[end] != u'&' && text[end] != u'#'; ++end)
                if (equals < 0 && text[end] == u'=')
                    equals = end;
            const QStringView parameter(text + start, text + end);
            const QStringView name(text + start, text + (equals < 0 ? end : equals));
            start = end < size && text[end] == u'&' ? end + 1 : end;
            if (parameter.isEmpty() || ignoresParameter(name))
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
