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

#include <algorithm>
#include <memory>
#include <optional>

namespace tidybook::cli {

namespace {

const char *const kDupesUsage =
    "usage: Tidybook dupes [--file PATH] [--set KEY=VALUE]... [--json] [--groups]\n"
    "       Tidybook dupes --delete-all [--keep shallowest|bar|first] [--file PATH] [--set KEY=VALUE]...\n"
    "       Tidybook dupes --delete-same-folder [--delete-all [--keep ...]] [--file PATH] [--set KEY=VALUE]...\n";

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

QString pairsPhrase(std::int64_t n)
{
    return n == 1 ? QStringLiteral("1 pair of duplicate bookmarks") : QStringLiteral("%1 pairs of duplicate bookmarks").arg(n);
}

// A bookmark's path as the listing shows it: in JSON the file's names (title first), as text the
// tree that the duplicates window draws, with the collections' display names. A bookmark with k
// copies is in k - 1 pairs: each path is read and drawn once.
class DrawnPaths final
{
public:
    DrawnPaths(const Dupes &engine, bool json) : m_engine(engine), m_json(json) {}
    QString of(XmlNode node)
    {
        auto it = m_drawn.constFind(node);
        if (it == m_drawn.cend()) {
            QStringList path;
            m_engine.getPathOfBookmark(node, path);
            it = m_drawn.insert(node, m_json ? jsonArray(path) : drawnPath(displayedPath(path), QStringLiteral("     ")));
        }
        return *it;
    }

private:
    const Dupes &m_engine;
    bool m_json;
    QHash<XmlNode, QString> m_drawn;
};

// Every active pair, written as it is made (an address with many copies has more pairs than
// memory would hold). In JSON one pair per line; "url2" when the second copy's address is
// written otherwise than the first's.
void printPairs(const Dupes &engine, bool json, QTextStream &out)
{
    DrawnPaths drawn(engine, json);
    if (json)
        out << QStringLiteral("{\"bookmarks\": %1, \"pairs\": [").arg(engine.nBookmarks());
    std::int64_t number = 0;
    for (std::int64_t index = 0; index < engine.pairCount(); ++index) {
        const DupedBookmarkPair pair = engine.pairAt(index);
        if (!pair.isActive())
            continue;
        const QString first = drawn.of(pair.ref1());
        const QString second = drawn.of(pair.ref2());
        const bool twoAddresses = pair.b2().url != pair.url();
        ++number;
        if (json) {
            out << (number == 1 ? QStringLiteral("\n  ") : QStringLiteral(",\n  ")) << QStringLiteral("{\"url\": ")
                << jsonString(pair.url());
            if (twoAddresses)
                out << QStringLiteral(", \"url2\": ") << jsonString(pair.b2().url);
            out << QStringLiteral(", \"path1\": ") << first << QStringLiteral(", \"path2\": ") << second << u'}';
            continue;
        }
        out << QString::number(number) << QStringLiteral(". ") << pair.url() << u'\n' << first << QStringLiteral("   and")
            << (twoAddresses ? u' ' + pair.b2().url : QString()) << u'\n' << second << u'\n';
    }
    if (json) {
        out << (number ? QStringLiteral("\n]}\n") : QStringLiteral("]}\n"));
        return;
    }
    out << QStringLiteral("%1 bookmarks, %2\n").arg(engine.nBookmarks()).arg(pairsPhrase(engine.nDupedBookmarkPairs()));
}

// One entry per group of copies, with every copy's path: as long as the file, whatever the number
// of pairs. In JSON, "urls" gives each copy's address when they are not all written alike.
void printGroups(const Dupes &engine, bool json, QTextStream &out)
{
    DrawnPaths drawn(engine, json);
    const std::vector<Bookmark> &bookmarks = engine.bookmarksFlattened();
    if (json)
        out << QStringLiteral("{\"bookmarks\": %1, \"groups\": [").arg(engine.nBookmarks());
    for (int group = 0; group < engine.groupCount(); ++group) {
        const std::span<const std::uint32_t> copies = engine.groupMembers(group);
        const QString &url = bookmarks[copies.front()].url;
        const bool oneAddress =
            std::all_of(copies.begin(), copies.end(), [&](std::uint32_t i) { return bookmarks[i].url == url; });
        if (json) {
            out << (group == 0 ? QStringLiteral("\n  ") : QStringLiteral(",\n  ")) << QStringLiteral("{\"url\": ")
                << jsonString(url);
            if (!oneAddress) {
                out << QStringLiteral(", \"urls\": [");
                for (std::size_t k = 0; k < copies.size(); ++k)
                    out << (k ? QStringLiteral(", ") : QString()) << jsonString(bookmarks[copies[k]].url);
                out << u']';
            }
            out << QStringLiteral(", \"copies\": [");
            for (std::size_t k = 0; k < copies.size(); ++k)
                out << (k ? QStringLiteral(", ") : QString()) << drawn.of(bookmarks[copies[k]].node);
            out << QStringLiteral("]}");
            continue;
        }
        out << QString::number(group + 1) << QStringLiteral(". ") << url
            << QStringLiteral(" (%1 copies)\n").arg(copies.size());
        for (std::size_t k = 0; k < copies.size(); ++k) {
            const Bookmark &copy = bookmarks[copies[k]];
            if (k)
                out << QStringLiteral("   and") << (copy.url != url ? u' ' + copy.url : QString()) << u'\n';
            out << drawn.of(copy.node);
        }
        out << u'\n';
    }
    if (json) {
        out << (engine.groupCount() ? QStringLiteral("\n]}\n") : QStringLiteral("]}\n"));
        return;
    }
    out << QStringLiteral("%1 bookmarks, %2 in %3 %4\n")
               .arg(engine.nBookmarks())
               .arg(pairsPhrase(engine.nDupedBookmarkPairs()))
               .arg(engine.groupCount())
               .arg(engine.groupCount() == 1 ? QStringLiteral("group of copies") : QStringLiteral("groups of copies"));
}

// Writes the tree, whose decisions were just carried out, over the version of the file that was
// read, and keeps the file counting as sorted when it did. Every command that deletes copies
// writes through here.
int saveDisposedTree(const XmlTree &tree, const QString &path, const FileStamp &stampAtRead, int bookmarksRead,
                     PrefsController &controller, Io io, bool *sortTimeLost)
{
    // Write only over the version that was read (the writer checks right before it replaces the
    // file); keep the file counting as sorted when it did.
    const bool wasSorted = controller.isSortedFile(stampAtRead);
    QString error;
    bool conflict = false;
    if (!writeBookmarksFile(tree, path, &error, stampAtRead, &conflict, kOperationDuplicates, bookmarksRead)) {
        if (conflict)
            io.err << QStringLiteral("Tidybook dupes: %1 was changed by another program meanwhile; nothing was written. "
                                     "Run the command again.\n")
                          .arg(path);
        else
            io.err << QStringLiteral("Tidybook dupes: could not write %1: %2\nThe file is unchanged.\n").arg(path, error);
        return kExitWriteFailed;
    }
    // Deleting duplicates does not unsort a sorted file.
    if (const FileStamp written = fileStamp(path); wasSorted && written.exists) {
        controller.recordSortedFile(written);
        *sortTimeLost = !controller.synchronize();
    }
    return kExitOk;
}

std::optional<int> keepRuleNamed(const QString &name)
{
    if (name == u"shallowest")
        return kDupesKeepShallowest;
    if (name == u"bar")
        return kDupesKeepByCollection;
    if (name == u"first")
        return kDupesKeepFirstInFile;
    return std::nullopt;
}

} // namespace

int runDupes(Arguments &args, Io io)
{
    const QString path = bookmarksPathFrom(args);
    const QStringList assignments = args.takeValues(QStringLiteral("set"));
    const bool json = args.takeFlag(QStringLiteral("json"));
    const bool groups = args.takeFlag(QStringLiteral("groups"));
    const bool deleteAll = args.takeFlag(QStringLiteral("delete-all"));
    const bool deleteSameFolder = args.takeFlag(QStringLiteral("delete-same-folder"));
    const std::optional<QString> keep = args.takeValue(QStringLiteral("keep"));
    if (!args.error().isEmpty())
        return usageError(io, args.error());
    if (!args.rest().isEmpty())
        return usageError(io, QStringLiteral("unexpected \"%1\"").arg(args.rest().join(u' ')));
    if ((json || groups) && (deleteAll || deleteSameFolder))
        return usageError(io, QStringLiteral("%1 lists the duplicates; it does not go together with --%2")
                                  .arg(json ? QStringLiteral("--json") : QStringLiteral("--groups"),
                                       deleteAll ? QStringLiteral("delete-all") : QStringLiteral("delete-same-folder")));
    if (keep && !deleteAll)
        return usageError(io, QStringLiteral("--keep goes with --delete-all"));
    const std::optional<int> keepRule = keep ? keepRuleNamed(*keep) : std::nullopt;
    if (keep && !keepRule)
        return usageError(io, QStringLiteral("--keep takes shallowest, bar or first, not \"%1\"").arg(*keep));

    // Settings: the stored ones, then the command line's, then the rules that keep them consistent.
    const auto controller = std::make_unique<PrefsController>();
    Dupes engine;
    const ScopedGlobals scope(controller.get(), &engine);
    if (QString usage; !loadCommandSettings(*controller, assignments, &usage))
        return usageError(io, usage);
    if (keepRule)
        gDupesKeep = *keepRule;

    if (deleteAll || deleteSameFolder)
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

    if (!deleteAll && !deleteSameFolder) {
        if (groups)
            printGroups(engine, json, io.out);
        else
            printPairs(engine, json, io.out);
        return kExitOk;
    }

    // From the first pair, as the duplicates window's buttons do: the copies in the same folder
    // first, then one copy of every pair still undecided.
    QStringList path1;
    QStringList path2;
    QString url;
    if (!engine.getFirstActiveDuplicateBookmarkPair(path1, path2, url)) {
        io.out << QStringLiteral("No duplicate bookmarks in %1: nothing written.\n").arg(path);
        return kExitOk;
    }
    const int bookmarksRead = engine.nBookmarks(); // counted by the analysis of the version read
    if (deleteSameFolder)
        engine.deleteLaterCopiesInSameFolder();
    if (deleteAll)
        engine.addOneOfEachRemainingDupePairToLameDucks();
    if (engine.lameDuckBookmarks().empty()) {
        io.out << QStringLiteral("No copies share a folder in %1: nothing written.\n").arg(path);
        return kExitOk;
    }
    QString deleted;
    for (const BookmarkRef &ref : engine.lameDuckBookmarks()) {
        QStringList where;
        engine.getPathOfBookmark(ref.itsRef(), where);
        deleted += QStringLiteral("  ") + GetTargetString(ref.itsRef(), kSortByURL).text.value_or(QString()) + u'\n'
                   + drawnPath(displayedPath(where), QStringLiteral("    "));
    }
    const int count = static_cast<int>(engine.lameDuckBookmarks().size());
    engine.disposeOfLameDucks();
    bool sortTimeLost = false;
    if (const int status = saveDisposedTree(*tree, path, stampAtRead, bookmarksRead, *controller, io, &sortTimeLost);
        status != kExitOk)
        return status;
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
