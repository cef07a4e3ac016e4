/*
 * Builds bookmark files as XML text for the sort tests and holds the SortTest fixture that parses
 * them. bookmark, folder and bookmarksFile nest into one another: bookmarks and folders go into
 * folders, folders into the file's list of collections. roughFile takes a generated file and edits
 * its text with regular expressions to add the oddities real files hold. The fixture resets the
 * settings globals and the failure counters before and after each test, owns the parsed tree, and
 * finds a list by a path of folder titles.
 */
#include "SortTestSupport.h"

#include "bookmarks/BookmarkWalk.h"
#include "plist/XmlReader.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include "generator/BookmarkGenerator.h"

#include <QRegularExpression>

#include <functional>

namespace tidybook::sorttest {

namespace {

// HTML escaping turns &, <, > and quotes into entities, so titles holding them still give
// well-formed XML.
QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

XmlNode firstArrayChild(XmlNode node)
{
    // Returns the first array child, or a null node when there is none.
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling())
        if (c.isElement("array"))
            return c;
    return XmlNode();
}

// Replaces every nth match of pattern (counting from the first) with what make returns.
QString replaceEveryNth(const QString &text, const QString &pattern, int n,
                        const std::function<QString(const QRegularExpressionMatch &)> &make)
{
    QString out;
    qsizetype from = 0;
    int count = 0;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only matches 0, n, 2n and so on are replaced; with n = 3 the 1st, 4th and 7th matches
        // change and the rest stay as they are.
        if (count++ % n != 0)
            continue;
        // Copies the text between the previous replacement and this match unchanged.
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += make(m);
        from = m.capturedEnd();
    }
    // The tail after the last replaced match.
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

QByteArray roughFile(std::uint32_t seed, int bookmarks)
{
    bench::GeneratorOptions options;
    options.bookmarks = bookmarks;
    options.seed = seed;
    // A fifth of the generated bookmarks are duplicates, so equal keys occur.
    options.duplicateFraction = 0.2;
    QString text = QString::fromUtf8(bench::generateBookmarksXml(options));
    const QString title = QStringLiteral("(<key>title</key>\\s*<string>)([^<]*)(</string>)");
    const QString folderTitle = QStringLiteral("(<key>Title</key>\\s*<string>)([^<]*)(</string>)");
    const QString address = QStringLiteral("(<key>URLString</key>\\s*<string>)([^<]*)(</string>)");
    // Numbers of every kind and letters that only a language's order places, in some titles.
    const QStringList extras = {QStringLiteral(" 2"), QStringLiteral(" 10"), QStringLiteral(" 9"), QStringLiteral(" 010"),
                                QStringLiteral(" 7b"), QStringLiteral(" 07a"), QStringLiteral("\u200b"),
                                QStringLiteral(" \u00c9mile"), QStringLiteral(" emile"), QStringLiteral(" 3.10")};
    int extra = 0;
    // Every third title gets a suffix from extras, cycling through the list in order; each later
    // edit counts matches in the text as already edited.
    text = replaceEveryNth(text, title, 3, [&](const auto &m) {
        return m.captured(1).append(m.captured(2)).append(extras[extra++ % extras.size()]).append(m.captured(3));
    });
    // Every 11th title is emptied; its key and string tags stay.
    text = replaceEveryNth(text, title, 11, [](const auto &m) { return m.captured(1).append(m.captured(3)); });
    // Renaming the key leaves every 29th of these bookmarks without a title.
    text = replaceEveryNth(text, QStringLiteral("<key>title</key>"), 29, [](const auto &) { return QStringLiteral("<key>subtitle</key>"); });
    // Addresses that do not parse, in both cases, so that their text orders them.
    int bad = 0;
    // Every 7th address gets a space in its host; n % 2 alternates the case of "bad" and n % 12
    // keeps the path numbers small.
    text = replaceEveryNth(text, address, 7, [&](const auto &m) {
        const int n = bad++;
        return m.captured(1).append(QStringLiteral("http://%1 host/%2").arg(n % 2 ? "Bad" : "bad").arg(n % 12)).append(m.captured(3));
    });
    // Every 13th address in capitals, every 31st emptied, and every 17th with its key renamed, so
    // that bookmark has no address.
    text = replaceEveryNth(text, address, 13, [](const auto &m) { return m.captured(1).append(m.captured(2).toUpper()).append(m.captured(3)); });
    text = replaceEveryNth(text, address, 31, [](const auto &m) { return m.captured(1).append(m.captured(3)); });
    text = replaceEveryNth(text, QStringLiteral("<key>URLString</key>"), 17, [](const auto &) { return QStringLiteral("<key>URL</key>"); });
    // The pattern matches the capitalised "Title" key, so only folders are changed: every 5th gets
    // the "(*)" marker and every 23rd the name of a collection.
    text = replaceEveryNth(text, folderTitle, 5, [](const auto &m) { return m.captured(1).append(m.captured(2)).append(QStringLiteral(" (*)")).append(m.captured(3)); });
    text = replaceEveryNth(text, folderTitle, 23, [](const auto &m) { return m.captured(1).append(QStringLiteral("BookmarksBar")).append(m.captured(3)); });
    return text.toUtf8();
}

namespace {

void resetCounters()
{
    // Proximity back to none and all six failure counters to zero.
    gTargetProximity = kProximityNone;
    gnFailTitleChild = gnFailTitleNode = gnFailTitleString = 0;
    gnFailBranchNode = gnFailURL = gnFailHost = 0;
}

} // namespace

QByteArray bookmark(const QString &title, const QString &url)
{
    // A leaf bookmark: its title inside URIDictionary, then URLString.
    return "<dict><key>URIDictionary</key><dict><key>title</key><string>" + escaped(title)
           + "</string></dict><key>URLString</key><string>" + escaped(url)
           + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>";
}

QByteArray folder(const QString &name, const QList<QByteArray> &items)
{
    // The items are joined as given, so callers may also pass fragments that are not bookmarks.
    return "<dict><key>Children</key><array>" + items.join() + "</array><key>Title</key><string>" + escaped(name)
           + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeList</string></dict>";
}

QByteArray folder(const QString &name, std::initializer_list<QByteArray> items) { return folder(name, QList<QByteArray>(items)); }

QByteArray bookmarksFile(std::initializer_list<QByteArray> collections)
{
    // The collections go into the top Children array, followed by WebBookmarkFileVersion 1.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Children</key><array>"
           + QList<QByteArray>(collections).join()
           + "</array><key>WebBookmarkFileVersion</key><integer>1</integer></dict></plist>\n";
}

void SortTest::SetUp()
{
    // Resetting on both sides keeps settings or counts changed by one test out of the next.
    resetSettingsForTesting();
    resetCounters();
}

void SortTest::TearDown()
{
    resetSettingsForTesting();
    resetCounters();
}

// Replaces any earlier tree; a parse failure is recorded as a test failure and a null node is
// returned.
XmlNode SortTest::load(const QByteArray &xml)
{
    QString error;
    m_tree = XmlReader::parse(xml, &error);
    EXPECT_TRUE(m_tree) << error.toStdString();
    return m_tree ? m_tree->root() : XmlNode();
}

// The path starts at the collections array, the first array of the plist element's first child.
XmlNode SortTest::list(const QString &path) const
{
    XmlNode top;
    for (XmlNode c = m_tree->root().firstChild(); c; c = c.nextSibling())
        if (c.isElement("plist"))
            top = c.firstChild();
    XmlNode current = firstArrayChild(top);
    if (path.isEmpty())
        return current;
    for (const QString &name : path.split(u'/')) {
        XmlNode next;
        // Stops at the first folder with a matching title; an item that is not a folder never
        // matches, even with the same title.
        for (XmlNode item = current.firstChild(); item && !next; item = item.nextSibling()) {
            const TargetString t = GetTargetString(item, kSortByTitle);
            if (t.isFolder && t.text == name)
                next = firstArrayChild(item);
        }
        // A missing folder fails the test and yields a null node.
        EXPECT_TRUE(next) << "no folder " << path.toStdString();
        current = next;
    }
    return current;
}

QStringList SortTest::names(XmlNode list) const
{
    // GetTargetString counts title failures, so the counters are saved and put back; tests that
    // check those counts are then not disturbed by reading names.
    const int child = gnFailTitleChild, node = gnFailTitleNode, string = gnFailTitleString;
    QStringList result;
    for (XmlNode item = list.firstChild(); item; item = item.nextSibling())
        result << GetTargetString(item, kSortByTitle).text.value_or(QStringLiteral("<none>"));
    gnFailTitleChild = child;
    gnFailTitleNode = node;
    gnFailTitleString = string;
    return result;
}

} // namespace tidybook::sorttest
