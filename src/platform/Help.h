#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace tidybook {

// Opens a page of the help book ("FixingDuplicates.html", "Preferences.html", ...) in the
// user's browser. Nothing happens when the bundle's help book name is missing or not a string.
// Returns whether a page was handed to the opener.
bool openHelpPage(const QString &page);
// Opens the help book's index page.
bool openHelpBook();
// Opens any address in the user's default handler.
bool openUrl(const QUrl &url);

// Where a page is handed: the windowed application installs the desktop's URL opener; tests
// capture the requests. Without one, the request is only logged.
using UrlOpener = std::function<bool(const QUrl &url)>;
void setUrlOpener(UrlOpener opener);

// The help book's pages, copied out of the application's resources into the user's data folder
// so that a browser can show them. Returns the folder, or an empty string on failure.
QString helpBookFolder();

} // namespace tidybook
