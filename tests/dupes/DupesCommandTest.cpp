#include "platform/FileTimes.h"
#include "platform/Strings.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// The fixture holds 12 bookmarks in three collections (no title of its own in the top
// dictionary): five addresses with two copies each, four of them in different collections, and
// one address whose copy in the Bookmarks Bar is marked allowed.
const QString kFixture = QStringLiteral("dupes/Duplicates.plist");

struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
};

CommandRun dupesCommand(QStringList args)
{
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
    const CommandRun run = dupesCommand(QStringList{QStringLiteral("--file"), path, QStringLiteral("--json")} + more);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << run.out.toStdString();
    return document.object();
}

void setModificationTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

TEST(DupesCommand, ListsEveryPairWithBothPathsDrawnAndTheCounts)
{
    const QString arrow = localizedString("funkyDownRightArrowSymbol");
    const CommandRun run = dupesCommand({QStringLiteral("--file"), test::fixturesFolder() + u'/' + kFixture});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("1. https://www.theguardian.com/international\n"
                                                  "     BookmarksBar\n"
                                                  "          ")
                                   + arrow + QStringLiteral("News & Weather\n               ") + arrow
                                   + QStringLiteral("The Guardian\n   and\n     BookmarksMenu\n          ") + arrow
                                   + QStringLiteral("Guardian\n\n2. https://www.bbc.co.uk/news\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("\n12 bookmarks, 5 pairs of duplicate bookmarks\n")));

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
    EXPECT_EQ(first.value(QStringLiteral("path1")).toArray(),
              QJsonArray({QStringLiteral("The Guardian"), QStringLiteral("News & Weather"), QStringLiteral("BookmarksBar")}));
    EXPECT_EQ(first.value(QStringLiteral("path2")).toArray(),
              QJsonArray({QStringLiteral("Guardian"), QStringLiteral("BookmarksMenu")}));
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
    bytes.replace("<string>Travel</string>", "<string>Say &quot;hi&quot; \\ to&#9;all</string>");
    test::writeFile(path, bytes);
    const QJsonArray odd = pairsAsJson(path).value(QStringLiteral("pairs")).toArray();
    ASSERT_EQ(odd.size(), 5);
    EXPECT_EQ(odd.at(4).toObject().value(QStringLiteral("path1")).toArray().at(1).toString(),
              QStringLiteral("Say \"hi\" \\ to\tall"));
}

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
    const QString path = test::copyFixture(kFixture, dir.path());
    const CommandRun run = dupesCommand({QStringLiteral("--delete-all"), QStringLiteral("--file"), path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Deleted 5 duplicate bookmarks from %1:\n"
                                                  "  https://www.theguardian.com/international\n    BookmarksBar\n")
                                       .arg(path)))
        << run.out.toStdString();

    const QJsonObject after = pairsAsJson(path);
    EXPECT_EQ(after.value(QStringLiteral("bookmarks")).toInt(), 7);
    EXPECT_TRUE(after.value(QStringLiteral("pairs")).toArray().isEmpty());
    const QString outline = [&] {
        QByteArray out;
        EXPECT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--file"), path}, &out), 0);
        return QString::fromUtf8(out);
    }();
    for (const char *kept : {"Wikipedia  <https://en.wikipedia.org", "GitHub  <https://github.com/", "BBC News  <",
                             "Guardian  <", "OSM  <", "Qt Docs (+)  <", "Qt Docs  <"})
        EXPECT_TRUE(outline.contains(QLatin1String(kept))) << kept;

    // Nothing left to delete: the file is not written again.
    const QByteArray bytes = test::readFile(path);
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
        setModificationTime(path, QDateTime::currentDateTimeUtc().addDays(-3));
        const int before = modificationSecsSince2001(path).value();
        {
            // Sorted under the settings the command uses (nothing stored: the defaults), or
            // sorted a minute before the file last changed.
            PrefsController prefs;
            prefs.setEachSettingToDefault();
            if (wasSorted)
                prefs.recordSortedFile(fileStamp(path));
            else
                prefs.setIntegerPref(keyBookmarksPriorSecsSince2001, before - 60);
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
    bytes.replace("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
                  "<!DOCTYPE plist [<!ENTITY custom \"x\">]>");
    bytes.replace("<string>Travel</string>", "<string>Travel &custom;</string>");
    test::writeFile(path, bytes);
    const CommandRun run = dupesCommand({QStringLiteral("--delete-all"), QStringLiteral("--file"), path});
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.err.contains(QStringLiteral("could not write"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(test::readFile(path), bytes);
}
