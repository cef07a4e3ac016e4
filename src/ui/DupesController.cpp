#include "ui/DupesController.h"

#include "bookmarks/BookmarksFile.h"
#include "dupes/Dupes.h"
#include "dupes/FormatBookmark.h"
#include "dupes/SimilarAddress.h"
#include "platform/Alerts.h"
#include "platform/Help.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"
#include "ui/AppCommands.h"
#include "ui/ResultsController.h"

#include "ui_DuplicatesWindow.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLocale>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace tidybook {

DupesController *dupesController = nullptr;

namespace {

QString L(const char *key) { return localizedString(key); }

constexpr const char *kEndOfPairsKey =
    "That was the last duplicate pair.  Click \"Save\" to execute the dispositions you have made, if any.";

// The tip names the Command key by its symbol; where Ctrl plays its part, it names Ctrl.
QString platformKeyTip(QString tip)
{
#ifndef Q_OS_MACOS
    tip.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl"));
#endif
    return tip;
}

// A count as the user's locale writes numbers ("1,234,567" in English).
QString count(std::int64_t n) { return QLocale().toString(static_cast<qlonglong>(n)); }

// "1 bookmark will be deleted." or "12,345 bookmarks will be deleted." from the key pair.
QString countedText(std::int64_t n, const char *oneKey, const char *manyKey)
{
    return (n == 1 ? L(oneKey) : L(manyKey)).arg(count(n));
}

// An address as rich text, its marked ranges emphasised.
QString markedAddress(const QString &address, const std::vector<TextRange> &marks)
{
    QString html;
    qsizetype at = 0;
    for (const TextRange &mark : marks) {
        html += address.mid(at, mark.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color:#ffe08a; font-weight:bold\">")
                + address.mid(mark.start, mark.length).toHtmlEscaped() + QStringLiteral("</span>");
        at = mark.start + mark.length;
    }
    return html + address.mid(at).toHtmlEscaped();
}

// Asks before something that cannot be taken back; Return and Escape answer Cancel, and so does
// nobody (no one there to answer). True to go on.
bool confirm(const QString &title, const QString &message, const QString &proceed)
{
    AlertPresenter::Alert alert;
    alert.kind = AlertPresenter::Kind::Informational;
    alert.title = title;
    alert.message = message;
    alert.defaultButton = proceed;
    alert.alternateButton = L("Cancel");
    alert.unattendedAnswer = 0;
    alert.returnAnswer = 0;
    return alerts().runAlert(alert) == 1;
}

// A text field inside a scroll view: looks like an edit field (the base colour), reads and
// selects like a label.
void makeScrollingField(QLabel *field, QScrollArea *scrollView, const QFont &font)
{
    field->setFont(font);
    field->setBackgroundRole(QPalette::Base);
    field->setAutoFillBackground(true);
    scrollView->viewport()->setBackgroundRole(QPalette::Base);
    scrollView->viewport()->setAutoFillBackground(true);
}

} // namespace

DupesController::DupesController(QObject *parent)
    : WindowController(QStringLiteral("DuplicatesWindow"), parent), m_ui(std::make_unique<Ui::DuplicatesWindow>())
{
}

DupesController::~DupesController() = default;

std::unique_ptr<QWidget> DupesController::loadWindow()
{
    return windowFromLayout(*m_ui);
}

void DupesController::awakeFromNib()
{
    QWidget *w = window();
    w->setWindowTitle(L("Duplicates"));
    m_ui->labelAddress->setText(L("Address:"));
    m_ui->groupFirstCopy->setTitle(L("First copy"));
    m_ui->groupSecondCopy->setTitle(L("Second copy"));
    m_ui->buttonCancel->setText(L("Cancel"));
    m_ui->buttonSave->setText(L("Save"));
    m_ui->textKeep->setText(L("Delete All keeps:"));
    m_ui->popupDupesKeep->addItem(L("the least nested copy"), kDupesKeepShallowest);
    m_ui->popupDupesKeep->addItem(L("the copy in the Bookmarks Bar, then the Menu"), kDupesKeepByCollection);
    m_ui->popupDupesKeep->addItem(L("the first copy in the file"), kDupesKeepFirstInFile);
    m_ui->textEndOfPairs->setText(L(kEndOfPairsKey));

    // The paths are drawn with spaces for indentation: a fixed-width font keeps the tree aligned.
    QFont pathFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    pathFont.setPointSizeF(std::max(pathFont.pointSizeF(), w->font().pointSizeF()));
    makeScrollingField(m_ui->textBookmark1, m_ui->scrollBookmark1, pathFont);
    makeScrollingField(m_ui->textBookmark2, m_ui->scrollBookmark2, pathFont);
    makeScrollingField(m_ui->textURL, m_ui->scrollURL, w->font());
    // What a screen reader calls the three fields.
    m_ui->textURL->setAccessibleName(m_ui->labelAddress->text());
    m_ui->textBookmark1->setAccessibleName(m_ui->groupFirstCopy->title());
    m_ui->textBookmark2->setAccessibleName(m_ui->groupSecondCopy->title());
    setAddressLines(1);

    QFont small = m_ui->textVersion->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_ui->textVersion->setFont(small);
    m_ui->textVersion->setForegroundRole(QPalette::PlaceholderText);
    m_ui->textTip->setFont(small);
    m_ui->textTip->setForegroundRole(QPalette::PlaceholderText);
    QFont bold = m_ui->textCountdown->font();
    bold.setBold(true);
    m_ui->textCountdown->setFont(bold);

    connect(m_ui->buttonDelete1, &QPushButton::clicked, this, &DupesController::delete1);
    connect(m_ui->buttonDelete2, &QPushButton::clicked, this, &DupesController::delete2);
    connect(m_ui->buttonMarkAllowed1, &QPushButton::clicked, this, &DupesController::markAllowed1);
    connect(m_ui->buttonMarkAllowed2, &QPushButton::clicked, this, &DupesController::markAllowed2);
    connect(m_ui->buttonNextPair, &QPushButton::clicked, this, &DupesController::nextPair);
    connect(m_ui->buttonPriorPair, &QPushButton::clicked, this, &DupesController::priorPair);
    connect(m_ui->buttonStartOver, &QPushButton::clicked, this, &DupesController::startOver);
    connect(m_ui->buttonDeleteAll, &QPushButton::clicked, this, &DupesController::deleteAll);
    connect(m_ui->buttonSave, &QPushButton::clicked, this, &DupesController::saveAndClose);
    connect(m_ui->buttonCancel, &QPushButton::clicked, this, &DupesController::cancel);
    connect(m_ui->buttonHelp, &QPushButton::clicked, this, &DupesController::help);
    connect(m_ui->buttonDeleteSameFolder, &QPushButton::clicked, this, &DupesController::deleteCopiesInSameFolder);
    connect(m_ui->popupDupesKeep, &QComboBox::activated, this, &DupesController::setDupesKeep);
    // Escape closes the window as Cancel does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), w), &QShortcut::activated, this, &DupesController::cancel);

    // The keys the Command-key titles name (Qt's Ctrl is the Command key on macOS, Alt is Option).
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_1), m_ui->buttonDelete1);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_2), m_ui->buttonDelete2);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1), m_ui->buttonMarkAllowed1);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2), m_ui->buttonMarkAllowed2);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_L), m_ui->buttonHelp);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_Z), m_ui->buttonStartOver);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_Up), m_ui->buttonPriorPair);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_Down), m_ui->buttonNextPair);
    // The Mac's delete key is Backspace; elsewhere either key reads as "Delete".
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_Backspace), m_ui->buttonDeleteAll);
    addKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_Delete), m_ui->buttonDeleteAll);

    // Each button keeps the width of its longer title, so that holding the Command key changes
    // the titles without moving the buttons.
    const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
    setActionsModifiedCommandKey();
    QHash<QPushButton *, int> widths;
    for (QPushButton *button : buttons)
        widths.insert(button, button->sizeHint().width());
    setActionsNotModified();
    for (QPushButton *button : buttons)
        button->setMinimumWidth(std::max(widths.value(button), button->sizeHint().width()));
}

void DupesController::addKeyEquivalent(const QKeySequence &keys, QAbstractButton *button)
{
    auto *shortcut = new QShortcut(keys, window());
    // click() rather than the button's own shortcut, whose animated click arrives a moment later.
    connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

void DupesController::setActionsNotModified()
{
    window();
    m_ui->buttonDelete1->setText(L("Delete It"));
    m_ui->buttonDelete2->setText(L("Delete It"));
    m_ui->buttonMarkAllowed1->setText(L("Mark It \"Allowed\""));
    m_ui->buttonMarkAllowed2->setText(L("Mark It \"Allowed\""));
    m_ui->buttonHelp->setText(L("Help"));
    m_ui->buttonCancel->setText(L("Cancel"));
    m_ui->buttonStartOver->setText(L("Start Over"));
    m_ui->buttonPriorPair->setText(L("Prior Pair"));
    m_ui->buttonNextPair->setText(L("Next Pair"));
    m_ui->buttonDeleteAll->setText(L("Delete All"));
    m_ui->buttonDeleteSameFolder->setText(L("Delete Copies in the Same Folder"));
    m_ui->buttonSave->setText(L("Save"));
}

void DupesController::setActionsModifiedCommandKey()
{
    window();
    m_ui->buttonDelete1->setText(platformShortcutTitle(L("Delete It cmd-1")));
    m_ui->buttonDelete2->setText(platformShortcutTitle(L("Delete It cmd-2")));
    m_ui->buttonMarkAllowed1->setText(platformShortcutTitle(L("Mark It \"Allowed\" cmd-opt-1")));
    m_ui->buttonMarkAllowed2->setText(platformShortcutTitle(L("Mark It \"Allowed\" cmd-opt-2")));
    m_ui->buttonHelp->setText(platformShortcutTitle(L("Help cmd-L")));
    m_ui->buttonCancel->setText(L("Cancel"));
    m_ui->buttonStartOver->setText(platformShortcutTitle(L("Start Over cmd-Z")));
    m_ui->buttonPriorPair->setText(platformShortcutTitle(L("Prior Pair cmd-upArrow")));
    m_ui->buttonNextPair->setText(platformShortcutTitle(L("Next Pair cmd-downArrow")));
    m_ui->buttonDeleteAll->setText(platformShortcutTitle(L("Delete All cmd-del")));
    m_ui->buttonDeleteSameFolder->setText(L("Delete Copies in the Same Folder"));
    m_ui->buttonSave->setText(L("Save"));
}

void DupesController::flagsChanged(bool commandKeyDown)
{
    if (commandKeyDown)
        setActionsModifiedCommandKey();
    else
        setActionsNotModified();
}

void DupesController::resizeTextField(QLabel *field, QScrollArea *scrollView)
{
    // The scroll view lays its widget out at the visible area's size but never below the
    // widget's minimum: the text's own size, taken here after every change of text. (A label's
    // size hint never falls below its minimum size, so the old minimum goes first.)
    field->setMinimumSize(0, 0);
    const QSize textSize = field->sizeHint();
    field->setMinimumSize(textSize);
    field->resize(textSize.expandedTo(scrollView->viewport()->size()));
}

void DupesController::showFirstActiveDupe()
{
    QStringList path1;
    QStringList path2;
    QString url;
    const bool found = dupes && dupes->getFirstActiveDuplicateBookmarkPair(path1, path2, url);
    if (!found)
        beep();
    QString text1;
    QString text2;
    formatBookmark(text1, displayedPath(path1));
    formatBookmark(text2, displayedPath(path2));
    // A drawn path ends with a line feed; the field shows no empty line after it.
    text1.chop(text1.endsWith(u'\n') ? 1 : 0);
    text2.chop(text2.endsWith(u'\n') ? 1 : 0);

    window();
    // The address of the pair; both addresses, their differences marked, when the copies'
    // addresses are written differently. With no pair left the field is empty and the end of the
    // pairs is said beneath it.
    const std::optional<DupedBookmarkPair> pair = found ? dupes->currentPair() : std::nullopt;
    int addressLines = 1;
    if (pair && pair->b2().url != pair->url()) {
        const AddressDifferences differences = addressDifferences(pair->url(), pair->b2().url);
        m_ui->textURL->setTextFormat(Qt::RichText);
        m_ui->textURL->setText(QStringLiteral("<span style=\"white-space:pre\">%1: %2<br>%3: %4</span>")
                                   .arg(L("First copy").toHtmlEscaped(), markedAddress(pair->url(), differences.first),
                                        L("Second copy").toHtmlEscaped(), markedAddress(pair->b2().url, differences.second)));
        addressLines = 2;
    } else {
        m_ui->textURL->setTextFormat(Qt::PlainText);
        m_ui->textURL->setText(found ? url : QString());
    }
    setAddressLines(addressLines);
    m_ui->textEndOfPairs->setVisible(!found);
    m_ui->textBookmark1->setText(text1);
    m_ui->textBookmark2->setText(text2);
    m_ui->textVersion->setText(gCFBundleShortVersionString);
    const std::int64_t left = dupes ? dupes->nDupedBookmarkPairs() : 0;
    const std::int64_t skipped = dupes ? dupes->nSkippedPairs() : 0;
    // Nothing left but skipped pairs: say so, rather than "0 left to decide".
    m_ui->textCountdown->setText(left == 0 && skipped > 0
                                     ? L("%1 skipped, none left to decide. Start Over shows them again.").arg(count(skipped))
                                     : QStringLiteral("%1 %2").arg(count(left), L("pair remaining.")));
    const int toDelete = dupes ? dupes->nBookmarksToDelete() : 0;
    m_ui->textSaveSummary->setText(countedText(toDelete, "Save will delete %1 bookmark and mark %2 allowed.",
                                               "Save will delete %1 bookmarks and mark %2 allowed.")
                                       .arg(count(dupes ? dupes->nBookmarksToMarkAllowed() : 0)));
    m_ui->textTip->setText(platformKeyTip(L("Tip cmd key")));
    m_ui->popupDupesKeep->setCurrentIndex(std::max(0, m_ui->popupDupesKeep->findData(gDupesKeep)));
    // Nothing to decide about: the decision buttons would only beep.
    for (QPushButton *button : {m_ui->buttonDelete1, m_ui->buttonDelete2, m_ui->buttonMarkAllowed1, m_ui->buttonMarkAllowed2,
                                m_ui->buttonNextPair, m_ui->buttonDeleteAll, m_ui->buttonDeleteSameFolder})
        button->setEnabled(found);

    showWindow();
    resizeTextField(m_ui->textURL, m_ui->scrollURL);
    resizeTextField(m_ui->textBookmark1, m_ui->scrollBookmark1);
    resizeTextField(m_ui->textBookmark2, m_ui->scrollBookmark2);
    // Every pair starts at the top left of its paths.
    for (QScrollArea *scrollView : {m_ui->scrollURL, m_ui->scrollBookmark1, m_ui->scrollBookmark2}) {
        scrollView->horizontalScrollBar()->setValue(0);
        scrollView->verticalScrollBar()->setValue(0);
    }
}

void DupesController::setAddressLines(int lines)
{
    // The lines of address, with room for the scroll bar that a long one brings.
    const int frame = m_ui->scrollURL->frameWidth();
    m_ui->scrollURL->setFixedHeight(lines * m_ui->textURL->fontMetrics().lineSpacing() + 2 * m_ui->textURL->margin()
                                    + 2 * frame + m_ui->scrollURL->horizontalScrollBar()->sizeHint().height());
}

void DupesController::decide(int which, int disposition)
{
    if (dupes)
        dupes->addOneOfCurrentDupePairToLameDucks(which, disposition);
    showFirstActiveDupe();
}

void DupesController::delete1() { decide(1, kDispositionDelete); }

void DupesController::delete2() { decide(2, kDispositionDelete); }

void DupesController::markAllowed1() { markAllowed(1); }

void DupesController::markAllowed2() { markAllowed(2); }

void DupesController::markAllowed(int which)
{
    // The mark is the end of the title: a bookmark without a title cannot carry it.
    const std::optional<DupedBookmarkPair> pair = dupes ? dupes->currentPair() : std::nullopt;
    if (pair && !Dupes::canMarkAllowed(which == 1 ? pair->ref1() : pair->ref2())) {
        runInformationalAlert(QStringLiteral("Cannot Mark It \"Allowed\""), QStringLiteral("Cannot mark allowed warning"));
        return;
    }
    decide(which, kDispositionMarkAllowed);
}

void DupesController::nextPair()
{
    if (dupes)
        dupes->skipCurrentPair();
    showFirstActiveDupe();
}

void DupesController::priorPair()
{
    if (dupes)
        dupes->undoOne();
    showFirstActiveDupe();
}

void DupesController::startOver()
{
    if (dupes && !dupes->lameDuckBookmarks().empty()
        && !confirm(L("Start Over?"), L("Start Over Warning"), L("Start Over")))
        return;
    if (dupes) {
        dupes->clearLameDuckBookmarks();
        dupes->clearAllSkips();
    }
    showFirstActiveDupe();
}

void DupesController::deleteAll()
{
    // The warning counts every bookmark the save will delete: the earlier decisions and one copy
    // of every remaining pair.
    const std::int64_t deleted = dupes ? dupes->nBookmarksToDelete() + dupes->nCopiesDeleteAllDeletes() : 0;
    if (!confirm(L("Warning"),
                 L("Delete All Warning") + QStringLiteral("\n\n")
                     + countedText(deleted, "%1 bookmark will be deleted.", "%1 bookmarks will be deleted."),
                 L("Proceed")))
        return;
    if (dupes)
        dupes->addOneOfEachRemainingDupePairToLameDucks();
    saveAndClose();
}

void DupesController::deleteCopiesInSameFolder()
{
    const std::size_t later = dupes ? dupes->laterCopiesInSameFolder().size() : 0;
    if (later == 0) {
        runInformationalAlert(QStringLiteral("Delete Copies in the Same Folder"), QStringLiteral("No copies in the same folder"));
        return;
    }
    if (!confirm(L("Delete Copies in the Same Folder"),
                 L("Same Folder Warning") + QStringLiteral("\n\n")
                     + countedText(static_cast<std::int64_t>(later), "%1 bookmark will be deleted when you save.",
                                   "%1 bookmarks will be deleted when you save."),
                 L("Delete")))
        return;
    dupes->deleteLaterCopiesInSameFolder();
    showFirstActiveDupe();
}

void DupesController::setDupesKeep()
{
    gDupesKeep = m_ui->popupDupesKeep->currentData().toInt();
    // The choice holds for the next runs too.
    if (prefsController) {
        prefsController->setIntegerPref(prefsController->keyDupesKeep, gDupesKeep);
        prefsController->synchronize();
    }
}

void DupesController::saveAndClose()
{
    AppCommands *app = appCommands();
    if (!dupes || !app)
        return;
    // The progress window closes this one while the long steps run.
    dupes->disposeOfLameDucks();
    const bool wasSorted = app->bookmarksAreSorted();
    if (app->writeBookmarksTreeToFile(kOperationDuplicates)) {
        // Deleting or marking duplicates does not unsort a sorted file.
        if (wasSorted)
            app->updateSortTimeToMatchLastWrite();
    } else if (!app->refreshBookmarksTree()) {
        // Declined or failed, and the file cannot be read back either: the user starts again
        // from the menu. The engine keeps its lists; a later save leaves the nodes already
        // removed alone.
        GVLog(3, "Duplicates not saved: the bookmarks file could not be read again.");
        // The results tell why, and the application keeps a window.
        if (resultsController)
            resultsController->showResults();
        return;
    }
    // The file was written, or read back as it is (the decisions are lost with the old tree).
    dupes->clearAndDoAnalysis();
    if (resultsController)
        resultsController->showResults();
    close();
}

void DupesController::forgetDecisionsAndShowResults()
{
    if (dupes)
        dupes->clearLameDuckBookmarks();
    if (resultsController)
        resultsController->showResults();
}

void DupesController::cancel()
{
    forgetDecisionsAndShowResults();
    close();
}

void DupesController::windowWillClose() { forgetDecisionsAndShowResults(); }

void DupesController::help() { openHelpPage(QStringLiteral("FixingDuplicates.html")); }

} // namespace tidybook
