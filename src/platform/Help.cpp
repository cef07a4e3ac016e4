/*
 * Opens help pages and URLs through two replaceable function objects. Each lives in a
 * function-local static and is swapped by its setter. openHelpPage first requires a string help
 * book name. It then hands the bare page name to the viewer if one is set. Otherwise it copies the
 * resource pages into the user's data folder and opens the page's file URL through the opener.
 * With no opener, the request is only logged.
 */
#include "platform/Help.h"

#include "platform/BundleInfo.h"
#include "platform/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace tidybook {

namespace {

UrlOpener &opener()
{
    // Built on first use, so a setter called before anything else still finds it.
    static UrlOpener instance;
    return instance;
}

HelpViewer &viewer()
{
    static HelpViewer instance;
    return instance;
}

// Returns true without writing when the target already holds the same bytes, so unchanged copies
// are not rewritten each time.
bool copyIfDifferent(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QFile existing(to);
    // A target that does not exist fails to open and falls through to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    // The read handle is closed before the file is reopened for truncating.
    existing.close();
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write or a failed flush counts as failure, which makes helpBookFolder return empty.
    return target.write(bytes) == bytes.size() && target.flush();
}

} // namespace

QString helpBookFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/Tidybook/help");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QString();
    // Only files directly in :/help are copied, without subfolders. One failed copy abandons the
    // folder.
    QDirIterator it(QStringLiteral(":/help"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!copyIfDifferent(path, folder + u'/' + it.fileName()))
            return QString();
    }
    return folder;
}

bool openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    GVLog(5, "Would open %@", url.toString());
    return false;
}

bool openHelpPage(const QString &page)
{
    const QString book = bundleInfoString(QStringLiteral("CFBundleHelpBookName"));
    // Tests for null, since bundleInfoString returns null for a missing or non-string value. An
    // empty name still goes on.
    if (book.isNull())
        return false;
    // The viewer gets the page name as given, not a path or URL.
    if (viewer())
        return viewer()(page);
    const QString folder = helpBookFolder();
    if (folder.isEmpty()) {
        GVLog(3, "Could not copy the help book \"%@\" to the data folder.", book);
        return false;
    }
    return openUrl(QUrl::fromLocalFile(folder + u'/' + page));
}

bool openHelpBook() { return openHelpPage(QStringLiteral("index.html")); }

void setUrlOpener(UrlOpener newOpener) { opener() = std::move(newOpener); }

void setHelpViewer(HelpViewer newViewer) { viewer() = std::move(newViewer); }

} // namespace tidybook
