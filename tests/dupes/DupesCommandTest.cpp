/*
 * Runs the `dupes` command through `test::runTidybook` and checks its output and its effect on the
 * file. The output covers the text and JSON listings of pairs and of groups, usage errors, and the
 * `--delete-all` and `--delete-same-folder` modes that rewrite the file. `dupesCommand` puts the
 * subcommand in front of the options and collects the status and both streams. `pairsAsJson` also
 * checks for status 0 and a JSON document that parses. Tests that let the command write work on
 * copies in a temporary folder, never on the shared fixture. `sharedBookmarkBinaryFile` builds a
 * binary property list by hand to test a very large input cheaply.
 */
#include "platform/FileTimes.h"
#include "platform/Strings.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include "BookmarkXml.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// The fixture holds 12 bookmarks in three collections (no title of its own in the top
// dictionary): five addresses with two copies each, four of them in different collections, and
// one address whose copy in the Bookmarks Bar is marked allowed.
const QString kFixture = QStringLiteral("dupes/Duplicates.plist");

// Exit status and both output streams of one run, decoded as UTF-8.
struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
};

CommandRun dupesCommand(QStringList args)
{
    // Every call runs the `dupes` subcommand, so callers pass only its options.
    args.prepend(QStringLiteral("dupes"));
    QByteArray out;
    QByteArray err;
    CommandRun run;
    run.status = test::runTidybook(args, &out, &err);
    run.out = QString::fromUtf8(out);
    run.err = QString::fromUtf8(err);
    return run;
}

QJsonObject pairsAsJson(const QString &path, const QStringList &more = {})
{
    // `--json` always comes before the caller's extra options.
    const CommandRun run = dupesCommand(QStringList{QStringLiteral("--file"), path, QStringLiteral("--json")} + more);
    // These checks do not stop the caller. When the JSON does not parse, `document.object()` is an
    // empty object, so later lookups find nothing.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << run.out.toStdString();
    return document.object();
}

// An `ASSERT_*` failure here returns from this helper only. The test that called it carries on.
void setModificationTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // `setFileTime` needs the file to be open, so it is opened first, without truncating it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A binary bookmarks file in which one bookmark object stands in the Bookmarks Bar `copies`
// times: a few hundred kilobytes that read as that many bookmarks.
QByteArray sharedBookmarkBinaryFile(quint32 copies)
{
    // Objects are written one after another. `offsets` records where each one starts, so an
    // object's index in `offsets` is the number other objects use to refer to it. References are
    // one byte each, which limits the file to 256 objects; this one has 14.
    QByteArray bytes("bplist00");
    QList<quint32> offsets;
    const auto ascii = [&](const QByteArray &text) {
        offsets << static_cast<quint32>(bytes.size());
        // A text shorter than 15 bytes carries its length in the marker byte. A longer one takes
        // an extra header byte and a one-byte length, which covers the 24-byte address used here.
        if (text.size() < 15) {
            bytes += char(0x50 | text.size());
        } else {
            bytes += char(0x5F);
            bytes += char(0x10);
            bytes += char(text.size());
        }
        bytes += text;
    };
    const auto container = [&](char marker, std::initializer_list<int> refs) {
        offsets << static_cast<quint32>(bytes.size());
        // A dictionary counts its pairs (its keys' references, then its values').
        const auto count = static_cast<int>(refs.size()) / (marker == char(0xD0) ? 2 : 1);
        // The count is OR-ed into the marker, which only works for the small counts these
        // containers have.
        bytes += char(marker | count);
        for (const int r : refs)
            bytes += char(r);
    };
    for (const char *text : {"Children", "Title", "BookmarksBar", "URLString", "https://example.com/same",
                             "URIDictionary", "title", "Example"})
        ascii(text); // objects 0 to 7
    container(char(0xD0), {6, 7});       // 8: {title: Example}
    container(char(0xD0), {3, 5, 4, 8}); // 9: the bookmark
    offsets << static_cast<quint32>(bytes.size()); // 10: the Bar's items, each the bookmark
    // The Bar's list is too long for `container`'s one-byte form, so its length follows two header
    // bytes as four big-endian bytes.
    bytes += char(0xAF);
    bytes += char(0x12);
    for (const int shift : {24, 16, 8, 0})
        bytes += char((copies >> shift) & 0xFF);
    // Each of the `copies` entries is reference 9, the same bookmark object. This costs one byte
    // per bookmark that is read.
    bytes += QByteArray(static_cast<qsizetype>(copies), char(9));
    container(char(0xD0), {0, 1, 10, 2}); // 11: the Bookmarks Bar
    container(char(0xA0), {11});          // 12: the list of collections
    container(char(0xD0), {0, 12});       // 13: the top dictionary
    // The offset table follows the objects. Each entry is four big-endian bytes, matching the
    // offset size stated in the trailer.
    const auto tableOffset = static_cast<quint64>(bytes.size());
    for (const quint32 offset : offsets)
        for (const int shift : {24, 16, 8, 0})
            bytes += char((offset >> shift) & 0xFF);
    QByteArray trailer(6, '\0');
    trailer += char(4); // offset size
    trailer += char(1); // reference size
    // Object count, top object (13, the top dictionary) and the table's start, each as eight
    // big-endian bytes.
    for (const quint64 value : {quint64(offsets.size()), quint64(13), tableOffset})
        for (int shift = 56; shift >= 0; shift -= 8)
            trailer += char((value >> shift) & 0xFF);
    return bytes + trailer;
}

} // namespace

TEST(DupesCommand, ListsEveryPairWithBothPathsDrawnAndTheCounts)
{
    // The arrow comes from the same localized string the command uses, so the expected text
    // matches in any locale.
    const QString arrow = localizedString("funkyDownRightArrowSymbol");
    const CommandRun run = dupesCommand({QStringLiteral("--file"), test::fixturesFolder() + u'/' + kFixture});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // A pair is numbered and shows its address. Each copy's path follows, outermost first and
    // indented one level deeper per folder, with collections shown by their display names and the
    // two copies joined by "and".
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("1. https://www.theguardian.com/international\n"
                                                  "     Bookmarks Bar\n"
                                                  "          ")
                                   + arrow + QStringLiteral("News & Weather\n               ") + arrow
                                   + QStringLiteral("The Guardian\n   and\n     Bookmarks Menu\n          ") + arrow
                                   + QStringLiteral("Guardian\n\n2. https://www.bbc.co.uk/news\n")))
        << run.out.toStdString();
    // The closing line gives the bookmark count and the pair count of the whole file.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("\n12 bookmarks, 5 pairs of duplicate bookmarks\n")));

    // `--set` changes one setting for this run only. With different collections ignored, only the
    // one pair inside a single collection is left, while all 12 bookmarks are still counted.
    const CommandRun oneCollection = dupesCommand({QStringLiteral("--file"), test::fixturesFolder() + u'/' + kFixture,
                                            QStringLiteral("--set"), QStringLiteral("keyIgnoreDupesInDifferentCollections=yes")});
    EXPECT_TRUE(oneCollection.out.endsWith(QStringLiteral("\n12 bookmarks, 1 pair of duplicate bookmarks\n")))
        << oneCollection.out.toStdString();
}

TEST(DupesCommand, JsonGivesEachPathTitleFirst)
{
    const QJsonObject result = pairsAsJson(test::fixturesFolder() + u'/' + kFixture);
    EXPECT_EQ(result.value(QStringLiteral("bookmarks")).toInt(), 12);
    const QJsonArray pairs = result.value(QStringLiteral("pairs")).toArray();
    ASSERT_EQ(pairs.size(), 5);
    const QJsonObject first = pairs.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("url")).toString(), QStringLiteral("https://www.theguardian.com/international"));
    // JSON paths run title first up to the collection's key name, not its display name.
    EXPECT_EQ(first.value(QStringLiteral("path1")).toArray(),
              QJsonArray({QStringLiteral("The Guardian"), QStringLiteral("News & Weather"), QStringLiteral("BookmarksBar")}));
    EXPECT_EQ(first.value(QStringLiteral("path2")).toArray(),
              QJsonArray({QStringLiteral("Guardian"), QStringLiteral("BookmarksMenu")}));
    // The pairs come out in the order of their first copies in the file.
    QStringList urls;
    for (const QJsonValue &pair : pairs)
        urls << pair.toObject().value(QStringLiteral("url")).toString();
    EXPECT_EQ(urls, QStringList({"https://www.theguardian.com/international", "https://www.bbc.co.uk/news",
                                 "https://en.wikipedia.org/wiki/Main_Page", "https://github.com/",
                                 "https://www.openstreetmap.org/"}));

    // Quotes, backslashes and control characters in names come out as JSON escapes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.plist"));
    QByteArray bytes = test::readFixture(kFixture);
    // The folder name gets an entity-escaped quote pair, a backslash and a tab written as a
    // character reference. It has to come out decoded from the file and correctly escaped in JSON.
    bytes.replace("<string>Travel</string>", "<string>Say &quot;hi&quot; \\ to&#9;all</string>");
    test::writeFile(path, bytes);
    const QJsonArray odd = pairsAsJson(path).value(QStringLiteral("pairs")).toArray();
    ASSERT_EQ(odd.size(), 5);
    // The renamed folder is second in the first path of the fifth pair.
    EXPECT_EQ(odd.at(4).toObject().value(QStringLiteral("path1")).toArray().at(1).toString(),
              QStringLiteral("Say \"hi\" \\ to\tall"));
}

// With the default settings the listing is what it was before pairs were made on demand: the
// JSON byte for byte, the text with the collections by their display names.
TEST(DupesCommand, ExactMatchingListsThePairsAsBefore)
{
    // Each fixture is compared with outputs saved in `dupes/before`. The saved JSON must match
    // byte for byte. The saved text named collections by their keys, so it is rewritten to display
    // names before the comparison.
    for (const char *name : {"dupes/Duplicates", "modern/reading-list", "modern/proxy-and-loose"}) {
        const QString file = test::fixturesFolder() + u'/' + QLatin1String(name) + QStringLiteral(".plist");
        const QString before = test::fixturesFolder() + QStringLiteral("/dupes/before/")
                               + QString::fromLatin1(name).section(u'/', -1);
        const CommandRun json = dupesCommand({QStringLiteral("--file"), file, QStringLiteral("--json")});
        EXPECT_EQ(json.out.toUtf8(), test::readFile(before + QStringLiteral(".json"))) << name;
        QString text = QString::fromUtf8(test::readFile(before + QStringLiteral(".txt")));
        text.replace(QStringLiteral("     BookmarksBar\n"), QStringLiteral("     Bookmarks Bar\n"))
            .replace(QStringLiteral("     BookmarksMenu\n"), QStringLiteral("     Bookmarks Menu\n"))
            .replace(QStringLiteral("     com.apple.ReadingList\n"), QStringLiteral("     Reading List\n"));
        EXPECT_EQ(dupesCommand({QStringLiteral("--file"), file}).out, text) << name;
    }
}

// Each address once with all its copies, as many as they are: 300 copies make 44,850 pairs
// but one group.
TEST(DupesCommand, GroupsListEachAddressOnceWithAllItsCopies)
{
    // The lambda runs at once. It uses `EXPECT_*` rather than `ASSERT_*`, because a fatal
    // assertion can only return from a function that returns nothing.
    const QJsonObject fixture = [] {
        const CommandRun run = dupesCommand({QStringLiteral("--file"), test::fixturesFolder() + u'/' + kFixture,
                                             QStringLiteral("--json"), QStringLiteral("--groups")});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }();
    EXPECT_EQ(fixture.value(QStringLiteral("bookmarks")).toInt(), 12);
    const QJsonArray groups = fixture.value(QStringLiteral("groups")).toArray();
    ASSERT_EQ(groups.size(), 5);
    // A group holds its address once and lists the path of each copy, title first.
    EXPECT_EQ(groups.at(0).toObject(),
              QJsonObject({{QStringLiteral("url"), QStringLiteral("https://www.theguardian.com/international")},
                           {QStringLiteral("copies"),
                            QJsonArray({QJsonArray({QStringLiteral("The Guardian"), QStringLiteral("News & Weather"),
                                                    QStringLiteral("BookmarksBar")}),
                                        QJsonArray({QStringLiteral("Guardian"), QStringLiteral("BookmarksMenu")})})}}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copies.plist"));
    QByteArray copies;
    // 300 copies of one address give 300 × 299 / 2 = 44,850 pairs, but still one group.
    for (int k = 0; k < 300; ++k)
        copies += test::bookmark("Copy " + QByteArray::number(k), "https://example.com/same");
    test::writeFile(path, test::bookmarksFile({"<dict><key>Children</key><array>" + copies
                                               + "</array><key>Title</key><string>BookmarksBar</string></dict>"}));
    const CommandRun text = dupesCommand({QStringLiteral("--file"), path, QStringLiteral("--groups")});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    const QString arrow = localizedString("funkyDownRightArrowSymbol");
    // The first line of a group gives its number of copies. The copies follow, joined by "and".
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("1. https://example.com/same (300 copies)\n     Bookmarks Bar\n          ")
                                    + arrow + QStringLiteral("Copy 0\n   and\n     Bookmarks Bar\n          ") + arrow
                                    + QStringLiteral("Copy 1\n")))
        << text.out.left(300).toStdString();
    // The closing line counts bookmarks, pairs and groups.
    EXPECT_TRUE(text.out.endsWith(QStringLiteral("Copy 299\n\n300 bookmarks, 44850 pairs of duplicate bookmarks in 1 group of copies\n")));
    const CommandRun json = dupesCommand({QStringLiteral("--file"), path, QStringLiteral("--groups"), QStringLiteral("--json")});
    const QJsonArray one = QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("groups")).toArray();
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.at(0).toObject().value(QStringLiteral("copies")).toArray().size(), 300);
}

TEST(DupesCommand, OneBookmarkSharedAHundredThousandTimesIsOneGroupOfCopies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.plist"));
    // The binary list points 100,000 times at one bookmark object. As pairs that would be
    // 4,999,950,000 entries, so only the groups listing is checked.
    test::writeFile(path, sharedBookmarkBinaryFile(100000));
    const CommandRun run = dupesCommand({QStringLiteral("--file"), path, QStringLiteral("--groups"), QStringLiteral("--json")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // Every reference counts as its own bookmark, and all of them fall into one group.
    EXPECT_EQ(result.value(QStringLiteral("bookmarks")).toInt(), 100000);
    const QJsonArray groups = result.value(QStringLiteral("groups")).toArray();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.at(0).toObject().value(QStringLiteral("copies")).toArray().size(), 100000);
}

// Usage errors exit with status 2 and an unreadable file with 3. The message names the offending
// option or key, and nothing goes to standard output.
TEST(DupesCommand, RejectsBadUsageAndUnreadableFiles)
{
    const QString file = test::fixturesFolder() + u'/' + kFixture;
    const struct
    {
        QStringList args;
        int status;
        const char *message;
    } cases[] = {
        {{"--file", file, "--set", "noSuchKey=1"}, 2, "noSuchKey"},
        {{"--file", file, "--set", "keyIgnoreDupesInDifferentCollections=maybe"}, 2, "keyIgnoreDupesInDifferentCollections"},
        {{"--file", file, "--set", "novalue"}, 2, "KEY=VALUE"},
        {{"--file", file, "--json", "--delete-all"}, 2, "--json"},
        {{"--file", file, "--groups", "--delete-same-folder"}, 2, "--groups"},
        {{"--file", file, "--keep", "bar"}, 2, "--keep goes with --delete-all"},
        {{"--file", file, "--delete-all", "--keep", "deepest"}, 2, "shallowest, bar or first"},
        {{"--file", file, "--set", "dupesKeep=3"}, 2, "dupesKeep"},
        {{"--file", file, "--bogus"}, 2, "--bogus"},
        {{"--file"}, 2, "--file"},
        {{"--file", test::testHome() + QStringLiteral("/missing.plist")}, 3, "could not read"},
    };
    for (const auto &c : cases) {
        const CommandRun run = dupesCommand(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(DupesCommand, DeleteAllKeepsTheShallowestCopyOfEachAddressAndSaves)
{
    QTemporaryDir dir;
    // A copy in a temporary folder, so the shared fixture is never rewritten.
    const QString path = test::copyFixture(kFixture, dir.path());
    const CommandRun run = dupesCommand({QStringLiteral("--delete-all"), QStringLiteral("--file"), path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The report names the file, then each deleted copy with its address and the start of its
    // drawn path.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Deleted 5 duplicate bookmarks from %1:\n"
                                                  "  https://www.theguardian.com/international\n    Bookmarks Bar\n")
                                       .arg(path)))
        << run.out.toStdString();

    // Reading the file again shows seven bookmarks and no pairs left: one copy was removed from
    // each of the five addresses.
    const QJsonObject after = pairsAsJson(path);
    EXPECT_EQ(after.value(QStringLiteral("bookmarks")).toInt(), 7);
    EXPECT_TRUE(after.value(QStringLiteral("pairs")).toArray().isEmpty());
    const QString outline = [&] {
        QByteArray out;
        // The outline command prints each bookmark as "title  <address", so the kept titles can be
        // found in its output.
        EXPECT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--file"), path}, &out), 0);
        return QString::fromUtf8(out);
    }();
    // Both the "(+)" copy and its plain twin are kept, because the "(+)" copy never pairs.
    for (const char *kept : {"Wikipedia  <https://en.wikipedia.org", "GitHub  <https://github.com/", "BBC News  <",
                             "Guardian  <", "OSM  <", "Qt Docs (+)  <", "Qt Docs  <"})
        EXPECT_TRUE(outline.contains(QLatin1String(kept))) << kept;

    // Nothing left to delete: the file is not written again.
    const QByteArray bytes = test::readFile(path);
    // A second run finds nothing to delete, reports "nothing written" and leaves the file's bytes
    // as they were.
    const CommandRun again = dupesCommand({QStringLiteral("--delete-all"), QStringLiteral("--file"), path});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("nothing written")));
    EXPECT_EQ(test::readFile(path), bytes);
}

TEST(DupesCommand, DeleteAllKeepsTheFileCountingAsSortedOnlyWhenItWas)
{
    QTemporaryDir dir;
    for (const bool wasSorted : {true, false}) {
        const QString path = test::copyFixture(kFixture, dir.path());
        // Moves the file's time three days back, so the write made by the command surely gives it
        // a new time.
        setModificationTime(path, QDateTime::currentDateTimeUtc().addDays(-3));
        const int before = modificationSecsSince2001(path).value();
        {
            // Sorted under the settings the command uses (nothing stored: the defaults), or
            // sorted a minute before the file last changed.
            PrefsController prefs;
            // Starts from the defaults, the same settings the command uses when nothing is stored.
            prefs.setEachSettingToDefault();
            if (wasSorted)
                prefs.recordSortedFile(fileStamp(path));
            else
                prefs.setIntegerPref(keyBookmarksPriorSecsSince2001, before - 60);
            // Writes the settings out so that the command run below reads them.
            prefs.synchronize();
        }
        const CommandRun run = dupesCommand({QStringLiteral("--delete-all"), QStringLiteral("--file"), path});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const int after = modificationSecsSince2001(path).value();
        ASSERT_NE(after, before);
        PrefsController prefs;
        prefs.setEachSettingToDefault();
        int stored = 0;
        EXPECT_TRUE(prefs.getIntegerPref(stored, keyBookmarksPriorSecsSince2001));
        // A sorted file has its stored time moved to the file's new time, so it still counts as
        // sorted. An unsorted file keeps the old stored value and stays unsorted.
        EXPECT_EQ(stored, wasSorted ? after : before - 60);
        EXPECT_EQ(prefs.isSortedFile(fileStamp(path)), wasSorted);
    }
}

TEST(DupesCommand, AFileThatCannotBeWrittenIsLeftAsItWas)
{
    // An entity that a property list cannot hold makes the write fail after the disposal.
    QTemporaryDir dir;
    const QString path = test::copyFixture(kFixture, dir.path());
    QByteArray bytes = test::readFile(path);
    // Replaces the standard doctype line with one that declares an internal entity, which is then
    // used in a folder name.
    bytes.replace("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
                  "<!DOCTYPE plist [<!ENTITY custom \"x\">]>");
    bytes.replace("<string>Travel</string>", "<string>Travel &custom;</string>");
    test::writeFile(path, bytes);
    const CommandRun run = dupesCommand({QStringLiteral("--delete-all"), QStringLiteral("--file"), path});
    // Write failures exit with status 4. Standard output stays empty and the file keeps its
    // earlier bytes.
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.err.contains(QStringLiteral("could not write"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(test::readFile(path), bytes);
}

TEST(DupesCommand, SimilarAddressesShowTheSecondAddressWhereItDiffers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("similar.plist"));
    // A and C have the same tracked address. B differs only in ways that similar matching ignores
    // by default.
    test::writeFile(path, test::bookmarksFile({test::folder(
                              "BookmarksBar", {test::bookmark("A", "http://www.example.com/a?utm_source=news"),
                                               test::bookmark("B", "https://example.com/a"),
                                               test::bookmark("C", "http://www.example.com/a?utm_source=news")})}));
    const QStringList similar{QStringLiteral("--file"), path, QStringLiteral("--set"), QStringLiteral("dupesMatchSimilar=true")};
    // `mid(2)` drops `--file` and the path, because `pairsAsJson` adds them itself.
    const QJsonArray pairs = pairsAsJson(path, similar.mid(2)).value(QStringLiteral("pairs")).toArray();
    ASSERT_EQ(pairs.size(), 3);
    // The pairs run A-B, A-C, B-C. `url2` appears only where the second copy's address differs
    // from the first, as in A-B.
    EXPECT_EQ(pairs.at(0).toObject().value(QStringLiteral("url2")).toString(), QStringLiteral("https://example.com/a"));
    EXPECT_FALSE(pairs.at(1).toObject().contains(QStringLiteral("url2"))); // A and C are written alike
    const CommandRun text = dupesCommand(similar);
    // The text listing prints the second address after "and" when it differs.
    EXPECT_TRUE(text.out.contains(QStringLiteral("\n   and https://example.com/a\n"))) << text.out.toStdString();
    const CommandRun groups = dupesCommand(similar + QStringList{QStringLiteral("--groups"), QStringLiteral("--json")});
    // A group lists each copy's own address in file order, duplicates included.
    EXPECT_EQ(QJsonDocument::fromJson(groups.out.toUtf8()).object().value(QStringLiteral("groups")).toArray().at(0).toObject().value(
                  QStringLiteral("urls")),
              QJsonArray({"http://www.example.com/a?utm_source=news", "https://example.com/a",
                          "http://www.example.com/a?utm_source=news"}));
    // The parameters to ignore are the user's: without utm_* the tracked copies pair only with
    // each other.
    const QJsonArray mine =
        pairsAsJson(path, {QStringLiteral("--set"), QStringLiteral("dupesMatchSimilar=1"), QStringLiteral("--set"),
                           QStringLiteral("dupesIgnoredParameters=[\"ref\"]")})
            .value(QStringLiteral("pairs"))
            .toArray();
    // With only "ref" ignored, the `utm_source` copies no longer match B, so only A-C is left.
    EXPECT_EQ(mine.size(), 1);
}

TEST(DupesCommand, KeepAndSameFolderChooseWhatTheDeletionsLeave)
{
    QTemporaryDir dir;
    const QByteArray u = "https://example.com/u";
    // Two copies sit side by side in the Menu, and a third is one folder deeper in the Bar.
    const QByteArray file = test::bookmarksFile(
        {test::folder("BookmarksMenu", {test::bookmark("Menu", u), test::bookmark("Menu again", u)}),
         test::folder("BookmarksBar", {test::folder("Deep", {test::bookmark("Bar", u)})})});
    const QString path = dir.filePath(QStringLiteral("keep.plist"));
    const auto titlesLeft = [&] {
        QByteArray out;
        EXPECT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--file"), path}, &out), 0);
        // Captures each title between the indentation and the two spaces before "<". The
        // expression is static, so it is compiled only once.
        static const QRegularExpression bookmarkLine(QStringLiteral("^\\s+(.*)  <"), QRegularExpression::MultilineOption);
        QStringList titles;
        for (auto it = bookmarkLine.globalMatch(QString::fromUtf8(out)); it.hasNext();)
            titles << it.next().captured(1);
        return titles;
    };
    const struct
    {
        QStringList args;
        QStringList left;
        const char *said;
    } cases[] = {
        {{"--delete-all"}, {"Menu"}, "Deleted 2 duplicate bookmarks"},
        {{"--delete-all", "--keep", "bar"}, {"Bar"}, "Deleted 2 duplicate bookmarks"},
        {{"--delete-all", "--keep", "first"}, {"Menu"}, "Deleted 2 duplicate bookmarks"},
        {{"--delete-same-folder"}, {"Menu", "Bar"}, "Deleted 1 duplicate bookmark from"},
        {{"--delete-same-folder", "--delete-all", "--keep", "bar"}, {"Bar"}, "Deleted 2 duplicate bookmarks"},
    };
    for (const auto &c : cases) {
        // The file is written again before each case, because every case rewrites it.
        test::writeFile(path, file);
        const CommandRun run = dupesCommand(c.args + QStringList{QStringLiteral("--file"), path});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QLatin1String(c.said))) << run.out.toStdString();
        EXPECT_EQ(titlesLeft(), c.left) << c.args.join(u' ').toStdString();
    }
    // No two copies in one list: nothing to delete, nothing written.
    test::writeFile(path, test::bookmarksFile({test::folder("BookmarksMenu", {test::bookmark("Menu", u)}),
                                               test::folder("BookmarksBar", {test::bookmark("Bar", u)})}));
    const QByteArray before = test::readFile(path);
    const CommandRun none = dupesCommand({QStringLiteral("--delete-same-folder"), QStringLiteral("--file"), path});
    EXPECT_TRUE(none.out.contains(QStringLiteral("nothing written"))) << none.out.toStdString();
    EXPECT_EQ(test::readFile(path), before);
}
