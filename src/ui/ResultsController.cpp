/*
 * Drives the results window, which is built from its designer layout and reports on the bookmarks
 * after each command. The buttons forward to the shared `AppCommands` object; sort, analyze and
 * fix-duplicates close the window first. `showResults` checks the verbosity and then either quits,
 * prints the report and quits when there is no display, or fills the window and emits
 * `resultsShown`. `m_wereJustSorted` is set from outside before a showing and is cleared by every
 * showing, so the "just sorted" wording appears only once.
 */
#include "ui/ResultsController.h"

#include "dupes/Dupes.h"
#include "platform/Clock.h"
#include "platform/DesktopNotification.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"
#include "sort/SortChanges.h"
#include "ui/AppCommands.h"

#include "ui_ResultsWindow.h"

#include <QDir>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>

#include <cstdio>

namespace tidybook {

// Null until the application assigns it.
ResultsController *resultsController = nullptr;

namespace {

// Short form for looking up localized strings.
QString L(const char *key) { return localizedString(key); }

} // namespace

ResultsController::ResultsController(QObject *parent)
    : WindowController(QStringLiteral("ResultsWindow"), parent), m_ui(std::make_unique<Ui::ResultsWindow>())
{
}

ResultsController::~ResultsController() = default;

std::unique_ptr<QWidget> ResultsController::loadWindow()
{
    return windowFromLayout(*m_ui);
}

void ResultsController::awakeFromNib()
{
    m_ui->appIcon->setPixmap(applicationIcon().pixmap(64, 64));
    QFont small = m_ui->textVersion->font();
    // The version text is drawn at 85 % of its usual size and in the placeholder colour, so it
    // stays in the background.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_ui->textVersion->setFont(small);
    m_ui->textVersion->setForegroundRole(QPalette::PlaceholderText);
    connect(m_ui->buttonSort, &QPushButton::clicked, this, &ResultsController::sort);
    connect(m_ui->buttonAnalyze, &QPushButton::clicked, this, &ResultsController::analyze);
    connect(m_ui->buttonFixDupes, &QPushButton::clicked, this, &ResultsController::fixDupes);
    connect(m_ui->buttonQuit, &QPushButton::clicked, this, &ResultsController::quit);
    connect(m_ui->buttonOpenFile, &QPushButton::clicked, this, &ResultsController::openBookmarksFile);
    connect(m_ui->buttonPreview, &QPushButton::clicked, this, &ResultsController::previewSort);
    connect(m_ui->buttonShowChanges, &QPushButton::clicked, this, &ResultsController::showChanges);
    m_ui->buttonQuit->setText(L("Quit"));
    m_ui->buttonOpenFile->setText(L("Open Bookmarks File…"));
    m_ui->buttonPreview->setText(L("Preview Sort…"));
    m_ui->buttonShowChanges->setText(L("Show Changes"));
    m_ui->textBookmarksFile->setForegroundRole(QPalette::PlaceholderText);
    setActionsNotModified();
}

// On macOS the window closes and the application keeps running.
void ResultsController::windowWillClose()
{
#ifndef Q_OS_MACOS
    // Where applications live in their windows, closing the main window ends the application.
    quit();
#endif
}

void ResultsController::setMenuBar(QMenuBar *menuBar)
{
    window()->layout()->setMenuBar(menuBar);
}

// Works out whole calendar days from day-of-year and year differences, then appends the clock
// time. Example: taken 31 Dec 2023 (day 365), now 1 Jan 2024 (day 1), gives (1 − 365) + 1 × 365 =
// 1, so the text is "yesterday at …".
QString ResultsController::easyTalkDateTimeOf(int secsSince2001)
{
    const QDateTime date = dateTimeFromSecsSince2001(secsSince2001).toLocalTime();
    const QDateTime now = currentDateTime().toLocalTime();
    // Every year counts 365 days, as the words have always been worked out.
    const int days = (now.date().dayOfYear() - date.date().dayOfYear()) + (now.date().year() - date.date().year()) * 365;
    QString text;
    if (days == 0)
        text = L("today");
    else if (days == 1)
        text = L("yesterday");
    else
        text = QStringLiteral("%1 %2").arg(days).arg(L("days ago"));
    return text + QStringLiteral(" %1 %2").arg(L("at"), date.toString(QStringLiteral("HH:mm")));
}

QString ResultsController::composeReport()
{
    AppCommands *app = appCommands();
    const QLocale locale;
    // A file that cannot be worked on is all there is to tell; it is never described as sorted.
    const QString problem = app ? app->bookmarksFileProblem() : QString();
    if (!problem.isEmpty())
        return L("Tidybook cannot work on this bookmarks file:") + QStringLiteral("\n\n") + problem + QStringLiteral("\n\n")
               + L("Open another bookmarks file, or quit. Sort tries this one again.");
    // Stays 0 without a preferences controller, which leads to the "not sorted yet" branch below.
    int prior = 0;
    if (prefsController)
        prefsController->getIntegerPref(prior, keyBookmarksPriorSecsSince2001);
    const int onDisk = app ? app->bookmarksOnDiskSecsSince2001() : 0;
    QString text;
    // The branches are tried in order: just sorted, sorted on disk, never sorted, sorted under
    // other preferences, or sorted and then modified.
    if (m_wereJustSorted) {
        text += L("Tidybook has just sorted your Safari bookmarks.\n");
        if (const SortChanges *changes = app ? app->lastSortChanges() : nullptr) {
            text += changes->isEmpty() ? L("Nothing had to move.\n")
                                       : L("Lists whose order changed: %1. Items moved: %2.\n")
                                             .arg(locale.toString(changes->listsChanged()), locale.toString(changes->itemsMoved()));
        }
        // The sort is reported to the preferences here, while the report is being composed. It
        // happens only while the just-sorted flag is set, and `showResults` clears that flag after
        // composing.
        if (prefsController)
            prefsController->sorted();
    } else if (app && app->bookmarksAreSorted()) {
        text += QStringLiteral("%1 %2 %3")
                    .arg(L("Your bookmarks were sorted as of"), easyTalkDateTimeOf(onDisk),
                         L("and have not been modified since then.\n\nYour bookmarks are sorted.\n"));
    } else if (prior == 0) {
        // Never sorted: there is no date to tell (the stored time 0 would read as 1 January 2001).
        text += platformShortcutTitle(L("Your bookmarks have not been sorted yet.\n\nType cmd-S if you want to sort them.\n"));
    } else if (prefsController && prefsController->orderSettingsChangedSinceSort()) {
        text += L("Your bookmarks were sorted as of") + u' ' + easyTalkDateTimeOf(prior)
                + platformShortcutTitle(L(" under other preferences.\n\nType cmd-S if you want to sort them by your "
                                          "current preferences.\n"));
    } else {
        // Both times are shown: when the bookmarks were sorted (`prior`) and when the file on disk
        // last changed (`onDisk`).
        text += L("Your bookmarks were sorted as of") + u' ' + easyTalkDateTimeOf(prior) + L(", but were modified") + u' '
                + easyTalkDateTimeOf(onDisk)
                + platformShortcutTitle(L(".\n\nType cmd-S if you want to re-sort your bookmarks.\n"));
    }
    if (dupes && dupes->bookmarksAreAnalyzed()) {
        const std::int64_t pairs = dupes->nDupedBookmarkPairs(); // more than an int holds for many copies
        text += L("\nYou have") + u' ' + locale.toString(dupes->nBookmarks()) + u' ' + L("bookmarks.") + L("\n\nYou have")
                + u' ' + locale.toString(qint64(pairs)) + u' ';
        // Only exactly one pair takes the singular; 0 pairs reads "0 pairs of duplicate
        // bookmarks."
        text += pairs > 1 ? L("pairs of duplicate bookmarks.") : L("pair of duplicate bookmarks.");
    }
    return text;
}

QString ResultsController::bookmarksFileForDisplay()
{
    AppCommands *app = appCommands();
    QString path = app ? app->bookmarksFilePath() : QString();
    const QString home = QDir::homePath();
    // The trailing slash keeps a sibling folder from being shortened. With home /Users/ann,
    // /Users/ann/Library/B.plist becomes ~/Library/B.plist, while /Users/anna/… is left unchanged.
    // With no app the path is empty and only the label shows.
    if (path.startsWith(home + u'/'))
        path = u'~' + path.mid(home.size());
    return L("Bookmarks file:") + u' ' + QDir::toNativeSeparators(path);
}

void ResultsController::showResults()
{
    // Above 7 the window always shows. From 4 to 7 it shows only when an analysis found duplicate
    // pairs. Below 4 it never shows. Example: at verbosity 5 with 0 pairs, the application quits.
    bool show = gVerbosity > 7;
    if (gVerbosity >= 4 && gVerbosity <= 7)
        show = dupes && dupes->bookmarksAreAnalyzed() && dupes->nDupedBookmarkPairs() > 0;
    if (!show) {
        quit();
        return;
    }
    showWindow();
    const QString text = composeReport();
    m_ui->textTop->setText(text);
    m_ui->textVersion->setText(gCFBundleShortVersionString);
    m_ui->textBookmarksFile->setText(bookmarksFileForDisplay());
    m_ui->textBookmarksFile->setToolTip(appCommands() ? appCommands()->bookmarksFilePath() : QString());
    if (runningHeadless()) {
        // Nobody can see a window: say it on standard output and end the run.
        std::fprintf(stdout, "%s\n%s\n", qPrintable(text), qPrintable(gCFBundleShortVersionString));
        std::fflush(stdout);
        if (m_notifyWhenPrinted)
            showDesktopNotification(QStringLiteral("Tidybook"), text);
        // Cleared on this path as well, so the next report doesn't claim a fresh sort.
        m_wereJustSorted = false;
        quit();
        return;
    }
    updateGrayouts();
    setActionsNotModified();
    m_wereJustSorted = false;
    GVLog(5, "Showing results: %@", text);
    Q_EMIT resultsShown();
}

void ResultsController::updateGrayouts()
{
    window();
    AppCommands *app = appCommands();
    // With no `AppCommands` object there is no problem to report, so the file counts as usable.
    const bool usable = !app || app->bookmarksFileProblem().isEmpty();
    const bool analyzed = dupes && dupes->bookmarksAreAnalyzed();
    m_ui->buttonFixDupes->setEnabled(usable && analyzed && dupes->nDupedBookmarkPairs() > 0);
    // Analyze is offered only until an analysis has been done.
    m_ui->buttonAnalyze->setEnabled(usable && !analyzed);
    m_ui->buttonPreview->setEnabled(usable);
    // Sort stays enabled even when the file is unusable, because Sort is how the file gets tried
    // again.
    m_ui->buttonSort->setEnabled(true);
    const SortChanges *changes = app ? app->lastSortChanges() : nullptr;
    // Show Changes appears only when the last sort actually moved something.
    m_ui->buttonShowChanges->setVisible(usable && changes && !changes->isEmpty());
    // Without a file to work on, choosing one is what Return does.
    m_ui->buttonOpenFile->setDefault(!usable);
    m_ui->buttonSort->setDefault(usable);
}

void ResultsController::setActionsNotModified()
{
    window();
    m_ui->buttonAnalyze->setText(L("Analyze"));
    m_ui->buttonFixDupes->setText(L("Fix Duplicates"));
    m_ui->buttonSort->setText(L("Sort"));
}

void ResultsController::setActionsModifiedCommandKey()
{
    window();
    m_ui->buttonAnalyze->setText(platformShortcutTitle(L("Analyze cmd-A")));
    m_ui->buttonFixDupes->setText(platformShortcutTitle(L("Fix Duplicates cmd-F")));
    m_ui->buttonSort->setText(platformShortcutTitle(L("Sort cmd-S")));
}

// While the command key is held, the action buttons show their keyboard shortcuts.
void ResultsController::flagsChanged(bool commandKeyDown)
{
    if (commandKeyDown)
        setActionsModifiedCommandKey();
    else
        setActionsNotModified();
}

void ResultsController::sort()
{
    // Sort, Analyze and Fix Duplicates close the window before the command runs. Opening a file,
    // previewing and showing changes leave it open.
    close();
    if (AppCommands *app = appCommands())
        app->sort();
}

void ResultsController::analyze()
{
    close();
    if (AppCommands *app = appCommands())
        app->analyze();
}

void ResultsController::fixDupes()
{
    close();
    if (AppCommands *app = appCommands())
        app->fixDupes();
}

void ResultsController::openBookmarksFile()
{
    if (AppCommands *app = appCommands())
        app->openBookmarksFile();
}

void ResultsController::previewSort()
{
    if (AppCommands *app = appCommands())
        app->previewSort();
}

void ResultsController::showChanges()
{
    if (AppCommands *app = appCommands())
        app->showChanges();
}

void ResultsController::quit()
{
    if (AppCommands *app = appCommands())
        app->quit();
}

} // namespace tidybook
