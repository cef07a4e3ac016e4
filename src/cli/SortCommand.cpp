#include "cli/Commands.h"

#include "bookmarks/BookmarksFile.h"
#include "bookmarks/BookmarkWalk.h"
#include "platform/FileTimes.h"
#include "platform/SafeFile.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <QElapsedTimer>
#include <QSettings>

#include <memory>

namespace tidybook::cli {

namespace {

const char *const kSortUsage = "usage: Tidybook sort [--file PATH] [--set KEY=VALUE]... [--dry-run]\n";

int usageError(Io io, const QString &message)
{
    io.err << QStringLiteral("Tidybook sort: ") << message << u'\n' << QLatin1String(kSortUsage);
    return kExitUsage;
}

// Makes a controller the program-wide one while the command runs.
class ScopedPrefsController final
{
public:
    explicit ScopedPrefsController(PrefsController *controller) : m_previous(prefsController) { prefsController = controller; }
    ~ScopedPrefsController() { prefsController = m_previous; }
    ScopedPrefsController(const ScopedPrefsController &) = delete;
    ScopedPrefsController &operator=(const ScopedPrefsController &) = delete;

private:
    PrefsController *m_previous;
};

// The names of the folders that hold an item list, from its collection down ("BookmarksBar/News").
QString folderPathOf(XmlNode list)
{
    QStringList names;
    for (XmlNode n = list.parent(); n; n = n.parent()) {
        const XmlNode holder = n.parent();
        if (!n.isElement("dict") || !holder || !holder.isElement("array"))
            continue; // only items of lists are folders
        const TargetString name = GetTargetString(n, kSortByTitle);
        if (name.isFolder && name.text)
            names.prepend(*name.text);
    }
    return names.isEmpty() ? QStringLiteral("(the list of collections)") : names.join(u'/');
}

QString seconds(qint64 nanoseconds) { return QString::number(static_cast<double>(nanoseconds) / 1e9, 'f', 3) + QStringLiteral(" s"); }

} // namespace

int runSort(Arguments &args, Io io)
{
    QElapsedTimer total;
    total.start();
    const QString path = bookmarksPathFrom(args);
    const QStringList assignments = args.takeValues(QStringLiteral("set"));
    const bool dryRun = args.takeFlag(QStringLiteral("dry-run"));
    if (!args.error().isEmpty())
        return usageError(io, args.error());
    if (!args.rest().isEmpty())
        return usageError(io, QStringLiteral("unexpected \"%1\"").arg(args.rest().join(u' ')));

    // Settings: the stored ones, then the command line's, then the rules that keep them consistent.
    const auto controller = std::make_unique<PrefsController>();
    const ScopedPrefsController scope(controller.get());
    if (QString usage; !loadCommandSettings(*controller, assignments, &usage))
        return usageError(io, usage);

    if (!dryRun)
        removeAbandonedTemporaries(path);

    // Read, remembering which version of the file was read.
    QElapsedTimer step;
    step.start();
    const FileStamp stampAtRead = fileStamp(path);
    QString error;
    const std::unique_ptr<XmlTree> tree = readBookmarksFile(path, &error);
    if (!tree) {
        io.err << QStringLiteral("Tidybook sort: could not read the bookmarks file %1: %2\n").arg(path, error);
        return kExitUnreadable;
    }
    const qint64 readTime = step.nsecsElapsed();

    step.restart();
    SortReport report;
    SortBookmarksTree(tree->root(), &report);
    const qint64 sortTime = step.nsecsElapsed();
    const int failures[] = {gnFailBranchNode, gnFailTitleChild, gnFailTitleNode, gnFailTitleString, gnFailURL, gnFailHost};

    // Write only what changed, and only over the version that was read (the writer checks the
    // stamp right before it replaces the file).
    qint64 writeTime = -1;
    bool sortTimeLost = false;
    if (!dryRun) {
        if (report.listsChanged() > 0) {
            step.restart();
            bool conflict = false;
            // A sort moves bookmarks but keeps every one: the count is the replaced version's too.
            if (!writeBookmarksFile(*tree, path, &error, stampAtRead, &conflict, kOperationSort, countBookmarks(*tree))) {
                if (conflict)
                    io.err << QStringLiteral("Tidybook sort: %1 was changed by another program while it was being sorted; "
                                             "nothing was written. Run the sort again.\n")
                                  .arg(path);
                else
                    io.err << QStringLiteral("Tidybook sort: could not write %1: %2\nThe file is unchanged.\n").arg(path, error);
                return kExitWriteFailed;
            }
            writeTime = step.nsecsElapsed();
        }
        // The file on disk is now in order: the version written, or the one read when nothing
        // moved and nobody has written it since (a newer version is not known to be in order).
        // It is recorded with the settings it was sorted under, so that a run under other
        // settings sorts it again.
        const FileStamp onDisk = fileStamp(path);
        if (onDisk.exists && (report.listsChanged() > 0 || onDisk == stampAtRead)) {
            controller->recordSortedFile(onDisk);
            sortTimeLost = !controller->synchronize();
            controller->sorted();
        }
    }

    QTextStream &out = io.out;
    if (dryRun)
        out << QStringLiteral("Dry run on %1: nothing written.\n").arg(path);
    else if (report.listsChanged() > 0)
        out << QStringLiteral("Sorted %1.\n").arg(path);
    else
        out << QStringLiteral("%1 is already in order: nothing written.\n").arg(path);
    out << QStringLiteral("  %1 bookmarks and %2 folders seen in the lists sorted\n").arg(report.bookmarksSeen()).arg(report.foldersSeen());
    out << QStringLiteral("  %1 item lists sorted, %2 %3 order, %4 items %5\n")
               .arg(report.listsSorted())
               .arg(report.listsChanged())
               .arg(dryRun ? QStringLiteral("would change") : QStringLiteral("changed"))
               .arg(report.itemsMoved())
               .arg(dryRun ? QStringLiteral("would move") : QStringLiteral("moved"));
    out << QStringLiteral("  could not read: %1 branch nodes, %2 title children, %3 title nodes, %4 title strings, "
                          "%5 urls, %6 hosts (counted per comparison)\n")
               .arg(failures[0])
               .arg(failures[1])
               .arg(failures[2])
               .arg(failures[3])
               .arg(failures[4])
               .arg(failures[5]);
    if (failures[5] != 0)
        out << QStringLiteral("  (addresses of local files, such as \"file:///...\", have no host)\n");
    out << QStringLiteral("  time: read %1, sort %2").arg(seconds(readTime), seconds(sortTime));
    if (writeTime >= 0)
        out << QStringLiteral(", write %1").arg(seconds(writeTime));
    out << QStringLiteral(", total %1\n").arg(seconds(total.nsecsElapsed()));
    if (dryRun && report.listsChanged() > 0) {
        out << QStringLiteral("Lists that would change:\n");
        for (const XmlNode &list : report.changedLists())
            out << QStringLiteral("  ") << folderPathOf(list) << u'\n';
    }
    if (sortTimeLost) {
        io.err << QStringLiteral("Tidybook sort: the settings could not be stored in %1, so the time of this sort is not "
                                 "remembered: the next run will sort again.\n")
                      .arg(controller->store().fileName());
        return kExitSettingsNotStored;
    }
    return kExitOk;
}

} // namespace tidybook::cli
