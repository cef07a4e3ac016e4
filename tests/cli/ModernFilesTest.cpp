// Files as today's browsers and other tools write them: Reading List entries, raw control
// characters, fractional dates, other writers' layouts, a proxy collection and bookmarks placed
// directly in the list of collections. Each is sorted and analysed by the command line.
#include "plist/BinaryPlist.h"
#include "plist/PlistWriter.h"
#include "plist/XmlReader.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// Each test copies its fixture into its own temporary folder, so a sort rewrites only the copy.
class ModernFiles : public ::testing::Test
{
protected:
    QString copy(const char *name) { return test::copyFixture(QStringLiteral("modern/") + QLatin1String(name), m_dir.path()); }

    // Runs "sort" on the file, expects exit 0, and returns the file's bytes afterwards. When
    // report is given, it receives the command's standard output.
    QByteArray sorted(const QString &path, QByteArray *report = nullptr)
    {
        QByteArray err;
        EXPECT_EQ(test::runTidybook({QStringLiteral("sort"), QStringLiteral("--file"), path}, report, &err), 0)
            << err.toStdString();
        return test::readFile(path);
    }

    // Runs "dupes --json" and returns the parsed object. Output that is not JSON gives an empty
    // object, so the checks that follow fail instead of crashing.
    QJsonObject dupes(const QString &path)
    {
        QByteArray out;
        QByteArray err;
        EXPECT_EQ(test::runTidybook({QStringLiteral("dupes"), QStringLiteral("--json"), QStringLiteral("--file"), path}, &out,
                                    &err),
                  0)
            << err.toStdString();
        return QJsonDocument::fromJson(out).object();
    }

    // Whether the texts appear in the bytes in this order.
    static bool inOrder(const QByteArray &bytes, std::initializer_list<const char *> texts)
    {
        qsizetype at = -1;
        for (const char *text : texts) {
            const qsizetype next = bytes.indexOf(text);
            if (next <= at)
                return false;
            at = next;
        }
        return true;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Reading List entries sort by their lowercase "title". Dupes counts three bookmarks and finds one
// pair, whose second path ends in the Reading List collection.
TEST_F(ModernFiles, ReadingListEntriesAreBookmarksByTheirOwnTitle)
{
    const QString path = copy("reading-list.plist");
    // Sorted by title among the list's folder: the entries' "title", not their stale "Title".
    EXPECT_TRUE(inOrder(sorted(path), {"Apples and pears", "Middle folder", "Zymology for bakers"}));
    const QJsonObject result = dupes(path);
    EXPECT_EQ(result.value(QStringLiteral("bookmarks")).toInt(), 3);
    const QJsonArray pairs = result.value(QStringLiteral("pairs")).toArray();
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs.at(0)[QStringLiteral("path1")].toArray().first().toString(), QStringLiteral("Sourdough at home"));
    EXPECT_EQ(pairs.at(0)[QStringLiteral("path2")].toArray(),
              QJsonArray({QStringLiteral("Zymology for bakers"), QStringLiteral("com.apple.ReadingList")}));
}

// Raw control characters are written as they are. The date keeps all nine fraction digits, and the
// real keeps its long digit string.
TEST_F(ModernFiles, ControlCharactersFractionalDatesAndLongRealsSurviveASortInBothForms)
{
    const QString path = copy("control-and-dates.plist");
    const QByteArray xml = sorted(path);
    EXPECT_TRUE(inOrder(xml, {"<string>Alpha\x01start</string>", "<string>Zulu\x0bline</string>"}));
    EXPECT_TRUE(xml.contains("<date>2023-07-10T14:01:43.649482011Z</date>"));
    EXPECT_TRUE(xml.contains("<real>0.1000000000000000055511151231257827</real>"));

    // The same file in binary form stays binary, with every character.
    QString error;
    // The same fixture is written in binary form. After the sort it must still start with the
    // bplist00 header, and reading it back and writing it as XML shows the strings kept their
    // control characters.
    const auto tree = XmlReader::parse(test::readFixture(QStringLiteral("modern/control-and-dates.plist")), &error);
    ASSERT_TRUE(tree);
    const QString binaryPath = m_dir.filePath(QStringLiteral("binary.plist"));
    test::writeFile(binaryPath, writePropertyList(*tree, PlistFormat::Binary, &error));
    const QByteArray binary = sorted(binaryPath);
    ASSERT_TRUE(binary.startsWith("bplist00"));
    const auto reread = BinaryPlistReader::parse(binary, &error);
    ASSERT_TRUE(reread) << error.toStdString();
    const QByteArray asXml = writePropertyList(*reread, PlistFormat::Xml, &error);
    EXPECT_TRUE(inOrder(asXml, {"<string>Alpha\x01start</string>", "<string>Zulu\x0bline</string>"}));
}

// After the sort, the output starts with the XML declaration and DOCTYPE and uses LF only.
// Dictionary keys come out in sorted order, each level is indented by one more tab, and empty data
// is written as an open and a close tag on separate lines.
TEST_F(ModernFiles, OtherWritersLayoutsComeOutCanonical)
{
    const QString path = copy("other-writer.plist");
    const QByteArray xml = sorted(path);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist"));
    EXPECT_FALSE(xml.contains('\r'));
    EXPECT_TRUE(xml.endsWith("</plist>\n"));
    // Keys in sorted order: the file had "WebBookmarkType" first in the top dictionary.
    EXPECT_TRUE(xml.contains("<plist version=\"1.0\">\n<dict>\n\t<key>Children</key>"));
    EXPECT_TRUE(xml.contains("<key>Title</key>\n\t\t\t\t\t<string>Empty folder</string>\n\t\t\t\t\t<key>WebBookmarkType</key>"));
    EXPECT_TRUE(xml.contains("<key>Data</key>\n\t\t\t\t\t\t<data>\n\t\t\t\t\t\t</data>"));
    EXPECT_TRUE(inOrder(xml, {"Aardvark", "Empty folder", "Zebra"}));
    EXPECT_EQ(dupes(path).value(QStringLiteral("bookmarks")).toInt(), 2);
}

// The sort report shows every failure counter at zero. Collections come in the order BookmarksBar,
// BookmarksMenu, History, then the loose bookmark. Dupes pairs the menu copy with the loose
// bookmark, whose path holds only its own title.
TEST_F(ModernFiles, AProxyCollectionAndLooseBookmarksSortAndPairWithoutFailures)
{
    const QString path = copy("proxy-and-loose.plist");
    QByteArray report;
    const QByteArray xml = sorted(path, &report);
    EXPECT_TRUE(report.contains("could not read: 0 branch nodes, 0 title children, 0 title nodes, 0 title strings, 0 urls, 0 hosts"))
        << report.toStdString();
    EXPECT_TRUE(inOrder(xml, {"<string>BookmarksBar</string>", "<string>BookmarksMenu</string>", "<string>History</string>",
                              "<string>Loose bookmark</string>"}));
    const QJsonArray pairs = dupes(path).value(QStringLiteral("pairs")).toArray();
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs.at(0)[QStringLiteral("path1")].toArray(),
              QJsonArray({QStringLiteral("Copy in the menu"), QStringLiteral("BookmarksMenu")}));
    EXPECT_EQ(pairs.at(0)[QStringLiteral("path2")].toArray(), QJsonArray({QStringLiteral("Loose bookmark")}));
}
