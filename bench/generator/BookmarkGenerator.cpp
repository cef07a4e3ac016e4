/*
 * Writes a Safari-shaped XML property list in one pass into one string, taking every random choice
 * from a single std::mt19937 seeded from the options, so the same options give the same bytes. run
 * writes the root dict: a History proxy, then four collections, then the Reading List and the
 * root's own keys. folder and items recurse, spending each count either on bookmarks or on nested
 * folders. Every bookmark's address comes from url, which keeps each fresh address so that later
 * bookmarks can copy it. cachedBookmarksXml keeps one generated file per size and duplicate share
 * for the life of the process.
 */
#include "generator/BookmarkGenerator.h"

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tidybook::bench {

namespace {

constexpr std::array kWords = {"alpha", "river", "garden", "Journal", "daily", "Report", "open", "source", "Kitchen",
                                "travel", "maps", "Music", "news", "Weather", "science", "Bücher", "café", "Zürich",
                                "ニュース", "données", "library", "Tools", "design", "photo", "Recipes", "market",
                                "history", "code", "guide", "review"};
constexpr std::array kPrefixes = {"", "", "", "", "The ", "A ", "An ", "the "};
constexpr std::array kTlds = {"com", "org", "net", "de", "co.uk", "io", "fr", "jp"};
constexpr std::array kSubdomains = {"www.", "", "news.", "blog.", "docs.", "m."};

class Generator
{
public:
    // m_options is a reference, so the options must outlive the Generator; generateBookmarksXml
    // keeps them alive through the whole run.
    explicit Generator(const GeneratorOptions &options) : m_options(options), m_random(options.seed) {}

    QByteArray run()
    {
        // About 420 bytes per bookmark plus the header, only as a hint: the string still grows if
        // the file is larger.
        m_out.reserve(static_cast<size_t>(m_options.bookmarks) * 420 + 4096);
        m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\">\n<dict>\n\t<key>Children</key>\n\t<array>\n";
        // History proxy
        line(2, "<dict>");
        keyString(3, "Title", "History");
        keyString(3, "WebBookmarkIdentifier", "History");
        keyString(3, "WebBookmarkType", "WebBookmarkTypeProxy");
        keyString(3, "WebBookmarkUUID", uuid());
        line(2, "</dict>");
        const int total = m_options.bookmarks;
        // For 1,000 bookmarks: 50 reading-list items, 300 in the bar, 150 others (75 in each of
        // the two), and 1000 − 300 − 150 − 50 = 500 in the menu.
        const int reading = m_options.readingList ? total / 20 : 0;
        const int bar = total * 3 / 10;
        const int others = total * 15 / 100;
        const int menu = total - bar - others - reading;
        collection("BookmarksBar", bar);
        collection("BookmarksMenu", menu);
        const int firstOther = others / 2;
        collection("Imported from Firefox", firstOther);
        collection("Archive", others - firstOther);
        if (m_options.readingList)
            readingList(reading);
        m_out += "\t</array>\n";
        keyString(1, "Title", "");
        line(1, "<key>WebBookmarkFileVersion</key>");
        line(1, "<integer>1</integer>");
        keyString(1, "WebBookmarkType", "WebBookmarkTypeList");
        keyString(1, "WebBookmarkUUID", uuid());
        m_out += "</dict>\n</plist>\n";
        return QByteArray(m_out.data(), static_cast<qsizetype>(m_out.size()));
    }

private:
    // Draws an integer in [0, n) from one 32-bit output; n must be positive, and every caller
    // passes a constant or the size of a list it has checked is non-empty.
    int below(int n) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(n)); }

    void line(int depth, const std::string &text)
    {
        m_out.append(static_cast<size_t>(depth), '\t');
        m_out += text;
        m_out += '\n';
    }

    // In element text only these three characters need escaping; all other bytes, including the
    // UTF-8 of the non-ASCII words, pass through unchanged.
    static std::string escaped(const std::string &text)
    {
        std::string out;
        for (const char c : text) {
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else
                out += c;
        }
        return out;
    }

    void keyString(int depth, const std::string &key, const std::string &value)
    {
        line(depth, "<key>" + key + "</key>");
        line(depth, value.empty() ? "<string></string>" : "<string>" + escaped(value) + "</string>");
    }

    // 32 hex digits with dashes before digits 8, 12, 16 and 20, giving the 8-4-4-4-12 form; each
    // digit takes one random draw.
    std::string uuid()
    {
        static const char hex[] = "0123456789ABCDEF";
        std::string s;
        for (int i = 0; i < 32; ++i) {
            if (i == 8 || i == 12 || i == 16 || i == 20)
                s += '-';
            s += hex[below(16)];
        }
        return s;
    }

    std::string title()
    {
        // Four of the eight prefixes are empty, so about half the titles have no article, and one
        // of them is lower-case.
        std::string t = kPrefixes[static_cast<size_t>(below(static_cast<int>(kPrefixes.size())))];
        // One to three words; each gap between words is " & " one time in 12, which escaped writes
        // as &amp;.
        const int words = 1 + below(3);
        for (int i = 0; i < words; ++i) {
            if (i)
                t += below(12) == 0 ? " & " : " ";
            t += kWords[static_cast<size_t>(below(static_cast<int>(kWords.size())))];
        }
        return t;
    }

    std::string freshUrl()
    {
        // One address in 200 is a file: address with no host.
        if (below(200) == 0)
            return "file:///Users/demo/Documents/page" + std::to_string(below(100000)) + ".html";
        // One in four of the remaining addresses uses http.
        std::string url = below(4) == 0 ? "http://" : "https://";
        url += kSubdomains[static_cast<size_t>(below(static_cast<int>(kSubdomains.size())))];
        url += kWords[static_cast<size_t>(below(static_cast<int>(kWords.size())))];
        url += std::to_string(below(5000));
        url += '.';
        url += kTlds[static_cast<size_t>(below(static_cast<int>(kTlds.size())))];
        url += '/';
        // Zero to three path segments, each a word followed by a number below 100.
        const int segments = below(4);
        for (int i = 0; i < segments; ++i)
            url += std::string(kWords[static_cast<size_t>(below(static_cast<int>(kWords.size())))]) + std::to_string(below(100)) + '/';
        // One address in five gets a query string containing an ampersand.
        if (below(5) == 0)
            url += "?id=" + std::to_string(below(100000)) + "&view=full";
        return url;
    }

    std::string url()
    {
        if (m_options.sameAddress)
            return "https://www.example.com/the-same-page";
        // The first address is always fresh because m_urls is empty. The real-number draw is taken
        // only when both earlier tests pass, so changing the order of these tests would shift
        // every later random value and with it the bytes of every file.
        if (!m_urls.empty() && m_options.duplicateFraction > 0
            && std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.duplicateFraction) {
            // A few addresses are copied many times, most only once or twice.
            if (below(10) == 0 && !m_popular.empty())
                return m_popular[static_cast<size_t>(below(static_cast<int>(m_popular.size())))];
            // Any earlier fresh address, popular ones included, with equal chance.
            return m_urls[static_cast<size_t>(below(static_cast<int>(m_urls.size())))];
        }
        std::string u = freshUrl();
        // Every fresh address is kept, so the list grows with the file.
        m_urls.push_back(u);
        // About one fresh address in 50 becomes popular, up to 64 of them; these get the extra
        // copies.
        if (m_popular.size() < 64 && below(50) == 0)
            m_popular.push_back(u);
        return u;
    }

    void bookmark(int depth)
    {
        line(depth, "<dict>");
        line(depth + 1, "<key>URIDictionary</key>");
        line(depth + 1, "<dict>");
        keyString(depth + 2, "title", title());
        line(depth + 1, "</dict>");
        keyString(depth + 1, "URLString", url());
        keyString(depth + 1, "WebBookmarkType", "WebBookmarkTypeLeaf");
        keyString(depth + 1, "WebBookmarkUUID", uuid());
        line(depth, "</dict>");
    }

    // Writes the items of a list at depth: count bookmarks spread over nested folders.
    void items(int depth, int count, int level)
    {
        // Runs until the count is spent: each pass writes either one bookmark or a whole nested
        // folder.
        while (count > 0) {
            // A nested folder is started only below the maximum depth, with more than 8 bookmarks
            // left, and then one time in six.
            if (level < m_options.maxFolderDepth && count > 8 && below(6) == 0) {
                // Between 5 and 44 bookmarks, never more than remain: with 30 left and a draw of
                // 37, inside = min(30, 42) = 30.
                const int inside = std::min(count, 5 + below(40));
                folder(depth, title(), inside, level + 1);
                count -= inside;
            } else {
                bookmark(depth);
                --count;
            }
        }
    }

    void folder(int depth, const std::string &name, int count, int level)
    {
        line(depth, "<dict>");
        // Since nested folders always get at least 5 bookmarks, only a collection of count 0
        // reaches this case; half of those get no Children key at all, the other half an empty
        // array.
        if (count == 0 && below(2) == 0) {
            // Apple's files leave the "Children" key out of an empty folder.
        } else {
            line(depth + 1, "<key>Children</key>");
            if (count == 0) {
                line(depth + 1, "<array/>");
            } else {
                line(depth + 1, "<array>");
                items(depth + 2, count, level);
                line(depth + 1, "</array>");
            }
        }
        keyString(depth + 1, "Title", name);
        keyString(depth + 1, "WebBookmarkType", "WebBookmarkTypeList");
        keyString(depth + 1, "WebBookmarkUUID", uuid());
        line(depth, "</dict>");
    }

    // Collections sit at depth 2, inside the root's Children array, at folder level 0.
    void collection(const std::string &name, int count) { folder(2, name, count, 0); }

    void readingList(int count)
    {
        line(2, "<dict>");
        line(3, "<key>Children</key>");
        // An empty list is written as a self-closing array, which is why the closing tag below is
        // written only when count is non-zero.
        line(3, count ? "<array>" : "<array/>");
        for (int i = 0; i < count; ++i) {
            // One title serves the entry's preview text, its local title and its URIDictionary
            // title.
            const std::string t = title();
            line(4, "<dict>");
            line(5, "<key>ReadingList</key>");
            line(5, "<dict>");
            line(6, "<key>DateAdded</key>");
            // The date is built from random digits: a month from 01 to 09, a day from 10 to 19,
            // minutes from 20 to 29.
            line(6, "<date>2024-0" + std::to_string(1 + below(9)) + "-1" + std::to_string(below(10)) + "T10:2"
                        + std::to_string(below(10)) + ":00Z</date>");
            keyString(6, "PreviewText", "A preview of " + t);
            line(5, "</dict>");
            line(5, "<key>ReadingListNonSync</key>");
            line(5, "<dict>");
            line(6, "<key>AddedLocally</key>");
            line(6, "<true/>");
            keyString(6, "Title", t);
            line(5, "</dict>");
            line(5, "<key>URIDictionary</key>");
            line(5, "<dict>");
            keyString(6, "title", t);
            line(5, "</dict>");
            keyString(5, "URLString", url());
            keyString(5, "WebBookmarkType", "WebBookmarkTypeLeaf");
            keyString(5, "WebBookmarkUUID", uuid());
            keyString(5, "imageURL", "https://images.example.com/" + std::to_string(below(100000)) + ".jpg");
            line(4, "</dict>");
        }
        if (count)
            line(3, "</array>");
        line(3, "<key>ShouldOmitFromUI</key>");
        line(3, "<true/>");
        keyString(3, "Title", "com.apple.ReadingList");
        keyString(3, "WebBookmarkType", "WebBookmarkTypeList");
        keyString(3, "WebBookmarkUUID", uuid());
        line(2, "</dict>");
    }

    const GeneratorOptions &m_options;
    std::mt19937 m_random;
    // The whole document, built in order and copied out once at the end of run.
    std::string m_out;
    std::vector<std::string> m_urls;
    // Up to 64 addresses that receive one in ten of the copies.
    std::vector<std::string> m_popular;
};

} // namespace

QByteArray generateBookmarksXml(const GeneratorOptions &options) { return Generator(options).run(); }

const QByteArray &cachedBookmarksXml(int bookmarks, double duplicateFraction)
{
    // Keyed by size and duplicate share, with the seed and all other options left at their
    // defaults. The returned reference stays valid because std::map never moves its entries when
    // others are inserted.
    static std::map<std::pair<int, double>, QByteArray> cache;
    const auto key = std::make_pair(bookmarks, duplicateFraction);
    auto it = cache.find(key);
    if (it == cache.end()) {
        GeneratorOptions options;
        options.bookmarks = bookmarks;
        options.duplicateFraction = duplicateFraction;
        it = cache.emplace(key, generateBookmarksXml(options)).first;
    }
    return it->second;
}

} // namespace tidybook::bench
