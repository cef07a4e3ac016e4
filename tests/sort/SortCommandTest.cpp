// "Tidybook sort", run as the built program on copies of a small bookmarks file.
#include "SortTestSupport.h"
#include "TestSupport.h"

#include "bookmarks/BookmarksFile.h"
#include "bookmarks/BookmarkWalk.h"
#include "platform/FileTimes.h"
#include "plist/PlistWriter.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// Fixture copied into a temporary folder for each test, so the command may rewrite it freely.
const QString kFixture = QStringLiteral("sort/Unsorted.plist");

QString s(const char *text) { return QString::fromUtf8(text); }

// The names in the item list of the folder at path ("BookmarksBar/News") of the file.
QStringList namesIn(const QString &file, const QString &path)
{
    QString error;
    // Each check rereads the file from disk, so it sees what the command wrote and not any
    // in-memory tree.
    const std::unique_ptr<XmlTree> tree = readBookmarksFile(file, &error);
    EXPECT_TRUE(tree) << error.toStdString();
    if (!tree)
        return {};
    XmlNode current = tree->root();
    const auto arrayIn = [](XmlNode n) {
        for (XmlNode c = n.firstChild(); c; c = c.nextSibling())
            if (c.isElement("array"))
                return c;
        return XmlNode();
    };
    // The collections array is the array inside the top dictionary, which is the first child of
    // the plist element.
    for (XmlNode c = current.firstChild(); c; c = c.nextSibling())
        if (c.isElement("plist"))
            current = arrayIn(c.firstChild());
    for (const QString &name : path.split(u'/')) {
        XmlNode next;
        for (XmlNode item = current.firstChild(); item; item = item.nextSibling())
            if (GetTargetString(item, kSortByTitle).text == name)
                next = arrayIn(item);
        // A name that matches nothing leaves a null node; the loop below then yields an empty
        // list.
        current = next;
    }
    QStringList names;
    for (XmlNode item = current.firstChild(); item; item = item.nextSibling())
        names << GetTargetString(item, kSortByTitle).text.value_or(QString());
    return names;
}

int sortCommand(QStringList args, QByteArray *out, QByteArray *err)
{
    // Every call runs the built program as "sort" followed by the given arguments; the return
    // value is its exit code.
    args.prepend(QStringLiteral("sort"));
    return test::runTidybook(args, out, err);
}

} // namespace

TEST(SortCommand, SortsTheFileThenFindsItInOrderAndRemembersWhen)
{
    QTemporaryDir dir;
    const QString file = test::copyFixture(kFixture, dir.path());
    QByteArray out, err;
    ASSERT_EQ(sortCommand({QStringLiteral("--file"), file}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith("Sorted ")) << out.toStdString();
    // The summary counts what the sort saw and changed in the fixture; the exact lines are part of
    // the command's output contract.
    EXPECT_TRUE(out.contains("  7 bookmarks and 3 folders seen in the lists sorted\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("  4 item lists sorted, 2 changed order, 4 items moved\n")) << out.toStdString();
    // Titles compare case-insensitively, so lowercase "apple" comes before "News".
    EXPECT_EQ(namesIn(file, s("BookmarksBar")), QStringList({s("apple"), s("News"), s("Weather")}));
    // With nothing stored, the default phrases apply: "The Guardian" sorts as "Guardian".
    EXPECT_EQ(namesIn(file, s("BookmarksBar/News")), QStringList({s("The Guardian"), s("Tagesschau"), s("Ärzte & Kliniken")}));
    EXPECT_EQ(namesIn(file, s("BookmarksMenu")), QStringList({s("Maps"), s("Recipes")}));

    PrefsController prefs;
    int stored = 0;
    EXPECT_TRUE(prefs.getIntegerPref(stored, keyBookmarksPriorSecsSince2001));
    // After a write the stored value equals the file's modification time as seconds since 2001; -1
    // stands in when that time cannot be read, so the check then fails.
    EXPECT_EQ(stored, modificationSecsSince2001(file).value_or(-1));

    // Sorted already: nothing is written.
    const QByteArray sorted = test::readFile(file);
    // The file stamp is taken before the second run so that an untouched file can be told from one
    // rewritten with equal bytes.
    const FileStamp stamp = fileStamp(file);
    ASSERT_EQ(sortCommand({QStringLiteral("--file"), file}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("is already in order: nothing written.")) << out.toStdString();
    EXPECT_EQ(test::readFile(file), sorted);
    EXPECT_EQ(fileStamp(file), stamp);
    // Recorded with the settings it ran with (nothing stored: the defaults).
    const auto sortedUnderDefaults = [&file] {
        PrefsController fresh;
        fresh.setEachSettingToDefault();
        return fresh.isSortedFile(fileStamp(file));
    };
    EXPECT_TRUE(sortedUnderDefaults());

    // A sort under other settings for once is not a sort under the stored ones.
    const QStringList byAddress{QStringLiteral("--file"), file, QStringLiteral("--set"), QStringLiteral("keySortBy=1")};
    ASSERT_EQ(sortCommand(byAddress, &out, &err), 0) << err.toStdString();
    EXPECT_FALSE(sortedUnderDefaults());
    // The plain run finds the file out of order for the defaults, sorts it again and records it as
    // sorted under them.
    ASSERT_EQ(sortCommand({QStringLiteral("--file"), file}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith("Sorted ")) << out.toStdString();
    EXPECT_TRUE(sortedUnderDefaults());
}

TEST(SortCommand, DryRunWithSettingsListsTheListsThatWouldChangeAndWritesNothing)
{
    QTemporaryDir dir;
    const QString file = test::copyFixture(kFixture, dir.path());
    const QByteArray original = test::readFile(file);
    {
        PrefsController prefs;
        // A marker value stored beforehand; the dry run must leave it as it was.
        prefs.setIntegerPref(keyBookmarksPriorSecsSince2001, -7);
        prefs.synchronize();
    }
    QByteArray out, err;
    // The three forms of --set, as a separate argument and joined with "=", and boolean values
    // written as true, false, yes or no.
    ASSERT_EQ(sortCommand({QStringLiteral("--file"), file, QStringLiteral("--dry-run"), QStringLiteral("--set"),
                           QStringLiteral("keySortBy=2"), QStringLiteral("--set=sortMenu=false"), QStringLiteral("--set"),
                           QStringLiteral("sortEverything=no")},
                          &out, &err),
              0)
        << err.toStdString();
    const QString text = QString::fromUtf8(out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Dry run on "))) << text.toStdString();
    // By domain: the local file has no host (counted per comparison), folders go first.
    EXPECT_TRUE(text.contains(QStringLiteral("(addresses of local files, such as \"file:///...\", have no host)"))) << text.toStdString();
    // The menu is not sorted here, so only the two bar lists are named, in this order.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Lists that would change:\n  BookmarksBar/News\n  BookmarksBar\n"))) << text.toStdString();
    EXPECT_EQ(test::readFile(file), original);
    PrefsController prefs;
    int stored = 0;
    EXPECT_TRUE(prefs.getIntegerPref(stored, keyBookmarksPriorSecsSince2001));
    // A dry run does not record the file's time.
    EXPECT_EQ(stored, -7);
}

TEST(SortCommand, NumbersByValueAndTheUsersLanguageOrderWhenSetAndASecondSortFindsTheFileInOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Bookmarks.plist"));
    using sorttest::bookmark;
    test::writeFile(file, sorttest::bookmarksFile({sorttest::folder(
                              s("BookmarksBar"), {bookmark(s("Chapter 10"), s("https://example.com/10")),
                                                  bookmark(s("Zoo"), s("https://example.com/zoo")),
                                                  bookmark(s("Ärzte"), s("https://example.com/a")),
                                                  bookmark(s("Chapter 9"), s("https://example.com/9"))})}));
    struct Case
    {
        const char *name;
        QStringList settings;
        // Extra environment entries for the child process; LC_ALL sets the language it sorts by.
        QStringList environment; // the system's language
        QStringList expected;
    };
    const QString numbers = QStringLiteral("--set=sortNumbersByValue=true");
    const QString language = QStringLiteral("--set=sortByLanguage=yes");
    // As plain text "Chapter 10" precedes "Chapter 9" because '1' < '9', and "Ärzte" follows
    // "Zoo"; by value 9 < 10; the language's order puts Ä with A, but Swedish puts Ä after Z.
    const Case cases[] = {
        {"neither", {}, {}, {s("Chapter 10"), s("Chapter 9"), s("Zoo"), s("Ärzte")}},
        {"numbers by value", {numbers}, {}, {s("Chapter 9"), s("Chapter 10"), s("Zoo"), s("Ärzte")}},
        {"the language's order", {language}, {}, {s("Ärzte"), s("Chapter 10"), s("Chapter 9"), s("Zoo")}},
        {"both, in Swedish", {numbers, language}, {QStringLiteral("LC_ALL=sv_SE.UTF-8")},
         {s("Chapter 9"), s("Chapter 10"), s("Zoo"), s("Ärzte")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out, err;
        // Every case sorts the same file again, starting from the previous case's order.
        ASSERT_EQ(test::runTidybook(QStringList{QStringLiteral("sort"), QStringLiteral("--file"), file} + c.settings, &out,
                                    &err, c.environment),
                  0)
            << err.toStdString();
        EXPECT_EQ(namesIn(file, s("BookmarksBar")), c.expected);
        // A second run under the same settings must find every list already in order.
        ASSERT_EQ(test::runTidybook(QStringList{QStringLiteral("sort"), QStringLiteral("--file"), file} + c.settings, &out,
                                    &err, c.environment),
                  0);
        EXPECT_TRUE(out.contains("is already in order: nothing written.")) << out.toStdString();
    }
}

TEST(SortCommand, UsageErrorsNameTheProblemAndTouchNothing)
{
    QTemporaryDir dir;
    const QString file = test::copyFixture(kFixture, dir.path());
    const QByteArray original = test::readFile(file);
    struct Case
    {
        QStringList args;
        const char *named;
    };
    // An unknown key, a value out of range, a word that is not a boolean, a value of the wrong
    // kind, a missing "=", a --set without an argument and an unknown option.
    const Case cases[] = {
        {{QStringLiteral("--set"), QStringLiteral("noSuchSetting=1")}, "noSuchSetting"},
        {{QStringLiteral("--set"), QStringLiteral("keySortBy=7")}, "keySortBy"},
        {{QStringLiteral("--set"), QStringLiteral("sortBar=maybe")}, "sortBar"},
        {{QStringLiteral("--set"), QStringLiteral("ignoredPrefixes=[1]")}, "ignoredPrefixes"},
        {{QStringLiteral("--set"), QStringLiteral("sortBar")}, "KEY=VALUE"},
        {{QStringLiteral("--set")}, "--set"},
        {{QStringLiteral("--frobnicate")}, "--frobnicate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QByteArray err;
        // Usage errors end with exit code 2; output is not captured here.
        EXPECT_EQ(sortCommand(QStringList{QStringLiteral("--file"), file} + c.args, nullptr, &err), 2);
        EXPECT_TRUE(err.contains(c.named)) << err.toStdString();
        EXPECT_TRUE(err.contains("usage: Tidybook sort")) << err.toStdString();
    }
    // Checked once after all cases: no usage error may write to the file.
    EXPECT_EQ(test::readFile(file), original);
}

TEST(SortCommand, UnreadableOrUnwritableFilesAreReportedAndLeftAsTheyWere)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.plist"));
    // An unclosed document cannot be read: exit code 3 and the bytes stay as written.
    test::writeFile(garbage, "<plist><dict><key>Children</key><array>");
    QByteArray err;
    EXPECT_EQ(sortCommand({QStringLiteral("--file"), garbage}, nullptr, &err), 3);
    EXPECT_TRUE(err.contains("could not read the bookmarks file")) << err.toStdString();
    EXPECT_EQ(test::readFile(garbage), QByteArray("<plist><dict><key>Children</key><array>"));
    // A file that does not exist also ends with exit code 3.
    EXPECT_EQ(sortCommand({QStringLiteral("--file"), dir.filePath(QStringLiteral("missing.plist"))}, nullptr, &err), 3);

    // An entity that no property list can hold: the order changes, but the file cannot be written.
    const QString odd = dir.filePath(QStringLiteral("odd.plist"));
    const QByteArray oddBytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ENTITY brand \"Acme\"> ]>\n"
                                "<plist version=\"1.0\"><dict><key>Children</key><array>"
                                "<dict><key>Children</key><array>"
                                "<dict><key>URIDictionary</key><dict><key>title</key><string>Zed &brand;</string></dict>"
                                "<key>URLString</key><string>https://b.example.com/</string></dict>"
                                "<dict><key>URIDictionary</key><dict><key>title</key><string>Alpha</string></dict>"
                                "<key>URLString</key><string>https://a.example.com/</string></dict>"
                                "</array><key>Title</key><string>BookmarksBar</string></dict>"
                                "</array></dict></plist>\n";
    test::writeFile(odd, oddBytes);
    QByteArray out;
    // Reading expands the entity and the two bookmarks change order, but writing fails: exit code
    // 4, with a message that the file is unchanged.
    EXPECT_EQ(sortCommand({QStringLiteral("--file"), odd}, &out, &err), 4);
    EXPECT_TRUE(err.contains("could not write")) << err.toStdString();
    EXPECT_TRUE(err.contains("unchanged")) << err.toStdString();
    EXPECT_EQ(test::readFile(odd), oddBytes);
}

TEST(SortCommand, ABinaryFileStaysBinary)
{
    QTemporaryDir dir;
    QString error;
    // A binary copy of the fixture, made by parsing its XML and writing it back as a binary
    // property list.
    const std::unique_ptr<XmlTree> tree = parseBookmarksData(test::readFixture(kFixture), &error);
    ASSERT_TRUE(tree) << error.toStdString();
    const QString file = dir.filePath(QStringLiteral("Bookmarks.plist"));
    test::writeFile(file, writePropertyList(*tree, PlistFormat::Binary, &error));
    // "bplist00" is the header of a binary property list; the sort must write the file back in
    // that same form.
    ASSERT_TRUE(test::readFile(file).startsWith("bplist00"));
    QByteArray out, err;
    ASSERT_EQ(sortCommand({QStringLiteral("--file"), file}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(test::readFile(file).startsWith("bplist00"));
    EXPECT_EQ(namesIn(file, s("BookmarksBar")), QStringList({s("apple"), s("News"), s("Weather")}));
}
