#include "cli/Commands.h"

#include "bookmarks/BookmarksFile.h"
#include "bookmarks/BookmarkWalk.h"
#include "dupes/Dupes.h"
#include "dupes/FormatBookmark.h"
#include "platform/FileTimes.h"
#include "platform/SafeFile.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include <QSettings>

#include <memory>

namespace tidybook::cli {

namespace {

const char *const kDupesUsage = "usage: Tidybook dupes [--file PATH] [--set KEY=VALUE]... [--json]\n"
                                "       Tidybook dupes --delete-all [--file PATH] [--set KEY=VALUE]...\n";

int usageError(Io io, const QString &message)
{
    io.err << QStringLiteral("Tidybook dupes: ") << message << u'\n' << QLatin1String(kDupesUsage);
    return kExitUsage;
}

// Makes a controller and an engine the program-wide ones while the command runs.
class ScopedGlobals final
{
public:
    ScopedGlobals(PrefsController *controller, Dupes *engine)
        : m_previousController(prefsController), m_previousEngine(dupes)
    {
        prefsController = controller;
        dupes = engine;
    }
    ~ScopedGlobals()
    {
        prefsController = m_previousController;
        dupes = m_previousEngine;
    }
    ScopedGlobals(const ScopedGlobals &) = delete;
    ScopedGlobals &operator=(const ScopedGlobals &) = delete;

private:
    PrefsController *m_previousController;
    Dupes *m_previousEngine;
};

// The file's times as the command sees them: the time now, and the time taken before the read.
class FileTimesOfPath final : public BookmarksTimes
{
public:
    FileTimesOfPath(QString path, int treeSecs) : m_path(std::move(path)), m_treeSecs(treeSecs) {}
    int bookmarksOnDiskSecsSince2001() override { return modificationSecsSince2001(m_path).value_or(0); }
    int bookmarksTreeSecsSince2001() override { return m_treeSecs; }

private:
    QString m_path;
    int m_treeSecs;
};

// A path drawn as the duplicates window draws it, every line indented by indent.
QString drawnPath(const QStringList &path, const QString &indent)
{
    QString text;
    formatBookmark(text, path);
    QList<QStringView> lines = QStringView(text).split(u'\n');
    lines.removeLast(); // after the last line end
    QString result;
    for (const QStringView line : lines)
        result += indent + line + u'\n';
    return result;
}

// A JSON string literal: quotes, backslashes and control characters escaped.
QString jsonString(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result += QStringLiteral("\\\"");
            break;
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    result += u'"';
    return result;
}

QString jsonArray(const QStringList &texts)
{
    QString result = QStringLiteral("[");
    for (qsizetype k = 0; k < texts.size(); ++k)
        result += (k ? QStringLiteral(", ") : QString()) + jsonString(texts.at(k));
    return result + u']';
}

QString pairsPhrase(int n)
{
    return n == 1 ? QStringLiteral("1 pair of duplicate bookmarks") : QStringLiteral("%1 pairs of duplicate bookmarks").arg(n);
}

void printPairs(const Dupes &engine, bool json, QTextStream &out)
{
    // A bookmark with k copies is in k - 1 pairs: read and draw its path once.
    // In JSON the text is the path's array.
    QHash<XmlNode, QString> drawn;
    const auto drawnOf = [&](XmlNode node) {
        auto it = drawn.constFind(node);
        if (it == drawn.cend()) {
            QStringList path;
            engine.getPathOfBookmark(node, path);
            it = drawn.insert(node, json ? jsonArray(path) : drawnPath(path, QStringLiteral("     ")));
        }
        return *it;
    };
    // JSON is written as it goes: one pair per line.
    if (json)
        out << QStringLiteral("{\"bookmarks\": %1, \"pairs\": [").arg(engine.nBookmarks());
    int number = 0;
    for (const DupedBookmarkPair &pair : engine.dupedBookmarkPairs()) {
        if (!pair.isActive())
            continue;
        const QString first = drawnOf(pair.ref1());
        const QString second = drawnOf(pair.ref2());
        ++number;
        if (json) {
            out << (number == 1 ? QStringLiteral("\n  ") : QStringLiteral(",\n  ")) << QStringLiteral("{\"url\": ")
                << jsonString(pair.url()) << QStringLiteral(", \"path1\": ") << first << QStringLiteral(", \"path2\": ")
                << second << u'}';
            continue;
        }
        out << QString::number(number) << QStringLiteral(". ") << pair.url() << u'\n' << first
            << QStringLiteral("   and\n") << second << u'\n';
    }
    if (json) {
        out << (number ? QStringLiteral("\n]}\n") : QStringLiteral("]}\n"));
        return;
    }
    out << QStringLiteral("%1 bookmarks, %2\n").arg(engine.nBookmarks()).arg(pairsPhrase(engine.nDupedBookmarkPairs()));
}

} // namespace

int runDupes(Arguments &args, Io io)
{
    const QString path = bookmarksPathFrom(args);
    const QStringList assignments = args.takeValues(QStringLiteral("set"));
    const bool json = args.takeFlag(QStringLiteral("json"));
    const bool deleteAll = args.takeFlag(QStringLiteral("delete-all"));
    if (!args.error().isEmpty())
        return usageError(io, args.error());
    if (!args.rest().isEmpty())
        return usageError(io, QStringLiteral("unexpected \"%1\"").arg(args.rest().join(u' ')));
    if (json && deleteAll)
        return usageError(io, QStringLiteral("--json and --delete-all do not go together"));

    // Settings: the stored ones, then the command line's, then the rules that keep them consistent.
    const auto controller = std::make_unique<PrefsController>();
    Dupes engine;
    const ScopedGlobals scope(controller.get(), &engine);
    if (QString usage; !loadCommandSettings(*controller, assignments, &usage))
        return usageError(io, usage);

    if (deleteAll)
        removeAbandonedTemporaries(path);

    // Read, remembering which version of the file was read.
    const FileStamp stampAtRead = fileStamp(path);
    FileTimesOfPath times(path, modificationSecsSince2001(path).value_or(0));
    engine.setBookmarksTimes(&times);
    QString error;
    const std::unique_ptr<XmlTree> tree = readBookmarksFile(path, &error);
    if (!tree) {
        io.err << QStringLiteral("Tidybook dupes: could not read the bookmarks file %1: %2\n").arg(path, error);
        return kExitUnreadable;
    }
    engine.setRoot(tree->root());
    engine.clearAndDoAnalysis();

    if (!deleteAll) {
        printPairs(engine, json, io.out);
        return kExitOk;
    }

    // Delete All from the first pair, as the duplicates window does.
    QStringList path1;
    QStringList path2;
    QString url;
    if (!engine.getFirstActiveDuplicateBookmarkPair(path1, path2, url)) {
        io.out << QStringLiteral("No duplicate bookmarks in %1: nothing written.\n").arg(path);
        return kExitOk;
    }
    const int bookmarksRead = countBookmarks(*tree);
    engine.addOneOfEachRemainingDupePairToLameDucks();
    QString deleted;
    for (const BookmarkRef &ref : engine.lameDuckBookmarks()) {
        QStringList where;
        engine.getPathOfBookmark(ref.itsRef(), where);
        deleted += QStringLiteral("  ") + GetTargetString(ref.itsRef(), kSortByURL).text.value_or(QString()) + u'\n'
                   + drawnPath(where, QStringLiteral("    "));
    }
    const int count = static_cast<int>(engine.lameDuckBookmarks().size());
    engine.disposeOfLameDucks();

    // Write only over the version that was read (the writer checks right before it replaces the
    // file); keep the file counting as sorted when it did.
    int storedSortTime = 0;
    controller->getIntegerPref(storedSortTime, keyBookmarksPriorSecsSince2001);
    const bool wasSorted = storedSortTime == secsSince2001FromNanoseconds(stampAtRead.modifiedNanoseconds);
    bool conflict = false;
    if (!writeBookmarksFile(*tree, path, &error, stampAtRead, &conflict, kOperationDuplicates, bookmarksRead)) {
        if (conflict)
            io.err << QStringLiteral("Tidybook dupes: %1 was changed by another program meanwhile; nothing was written. "
                                     "Run the command again.\n")
                          .arg(path);
        else
            io.err << QStringLiteral("Tidybook dupes: could not write %1: %2\nThe file is unchanged.\n").arg(path, error);
        return kExitWriteFailed;
    }
    bool sortTimeLost = false;
    if (wasSorted) {
        if (const std::optional<int> secs = modificationSecsSince2001(path)) {
            controller->setIntegerPref(keyBookmarksPriorSecsSince2001, *secs);
            sortTimeLost = !controller->synchronize();
        }
    }
    io.out << QStringLiteral("Deleted %1 duplicate %2 from %3:\n")
                  .arg(count)
                  .arg(count == 1 ? QStringLiteral("bookmark") : QStringLiteral("bookmarks"), path)
           << deleted;
    if (sortTimeLost) {
        io.err << QStringLiteral("Tidybook dupes: the settings could not be stored in %1, so the file no longer counts "
                                 "as sorted.\n")
                      .arg(controller->store().fileName());
        return kExitSettingsNotStored;
    }
    return kExitOk;
}

} // namespace tidybook::cli
