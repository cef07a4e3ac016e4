#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace tidybook {

// Opens a page of the help book ("FixingDuplicates.html", "Preferences.html", ...): in the help
// viewer when one is attached (the windowed application's help window), otherwise in the user's
// browser. Nothing happens when the bundle's help book name is missing or not a string.
// Returns whether a page was shown or handed to the opener.
bool openHelpPage(const QString &page);
// Opens the help book's index page.
bool openHelpBook();
// Opens any address in the user's default handler.
bool openUrl(const QUrl &url);

// Where a page is handed: the windowed application installs the desktop's URL opener; tests
// capture the requests. Without one, the request is only logged.
using UrlOpener = std::function<bool(const QUrl &url)>;
void setUrlOpener(UrlOpener opener);

// Where the book's pages are shown, by page name; nullptr detaches (pages go to the browser).
using HelpViewer = std::function<bool(const QString &page)>;
void setHelpViewer(HelpViewer viewer);

// The help book's pages, copied out of the application's resources into the user's data folder
// so that a browser can show them. Returns the folder, or an empty string on failure.
QString helpBookFolder();

} // namespace tidybook
