/*
 * Runs the welcome window: loadWindow builds it from the layout, and awakeFromNib fills in the
 * localized texts, wires both buttons and a Ctrl+K shortcut, fixes Skip It's width and centres the
 * window. While the Command key is held, flagsChanged swaps Skip It to its shortcut title and
 * back. Skip It, Read Now and the close box all lead on to the preferences through appCommands(),
 * with Read Now opening the help first.
 */
#include "ui/WelcomeController.h"

#include "platform/Strings.h"
#include "prefs/Settings.h"
#include "ui/AppCommands.h"
#include "ui/ResultsController.h"

#include "ui_WelcomeWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

namespace tidybook {

WelcomeController *welcomeController = nullptr;

namespace {

// Short helper for looking up localized text by key.
QString L(const char *key) { return localizedString(key); }

} // namespace

WelcomeController::WelcomeController(QObject *parent)
    : WindowController(QStringLiteral("WelcomeWindow"), parent), m_ui(std::make_unique<Ui::WelcomeWindow>())
{
}

WelcomeController::~WelcomeController() = default;

std::unique_ptr<QWidget> WelcomeController::loadWindow()
{
    return windowFromLayout(*m_ui);
}

void WelcomeController::awakeFromNib()
{
    QWidget *w = window();
    w->setWindowTitle(L("Welcome"));
    m_ui->appIcon->setPixmap(applicationIcon().pixmap(64, 64));
    QFont large = m_ui->textWelcome->font();
    // Scales the layout's font: a 13 pt title becomes 20.8 pt.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    m_ui->textWelcome->setFont(large);
    // The "!" follows the version directly, with no space before it.
    m_ui->textWelcome->setText(QStringLiteral("%1 %2%3").arg(L("Welcome to"), gCFBundleShortVersionString, L("!")));
    m_ui->textAbout->setText(L("Tidybook keeps your Safari bookmarks in order: it sorts the collections you choose and "
                               "walks you through bookmarks that share an address.")
                             + QStringLiteral("\n\n")
                             + L("Next you choose what to sort, how, and when. Read Now opens the help first."));

    connect(m_ui->buttonSkipIt, &QPushButton::clicked, this, &WelcomeController::goToEditPrefs);
    connect(m_ui->buttonReadNow, &QPushButton::clicked, this, &WelcomeController::goToHelp);
    // Qt's Ctrl is the Command key on macOS.
    auto *skip = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), w);
    connect(skip, &QShortcut::activated, m_ui->buttonSkipIt, &QAbstractButton::click);

    // Skip It keeps the width of its longer title, so holding the Command key moves nothing.
    setActionsModifiedCommandKey();
    // Measure with the longer shortcut title, then restore the plain titles and measure again; the
    // minimum width is the larger of the two, and the plain titles stay shown.
    const int modifiedWidth = m_ui->buttonSkipIt->sizeHint().width();
    setActionsNotModified();
    m_ui->buttonSkipIt->setMinimumWidth(std::max(modifiedWidth, m_ui->buttonSkipIt->sizeHint().width()));
    m_ui->buttonReadNow->setFocus();

    // The first window a new user sees opens in the middle of the screen.
    w->adjustSize();
    // With no primary screen, the window keeps its position; frameGeometry includes the title bar,
    // so the whole frame is centred.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = w->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w->move(frame.topLeft());
    }
}

void WelcomeController::setActionsNotModified()
{
    window();
    m_ui->buttonSkipIt->setText(L("Skip It"));
    m_ui->buttonReadNow->setText(L("Read Now"));
}

void WelcomeController::setActionsModifiedCommandKey()
{
    window();
    m_ui->buttonSkipIt->setText(platformShortcutTitle(L("Skip It cmd-K")));
    m_ui->buttonReadNow->setText(L("Read Now"));
}

void WelcomeController::flagsChanged(bool commandKeyDown)
{
    if (commandKeyDown)
        setActionsModifiedCommandKey();
    else
        setActionsNotModified();
}

void WelcomeController::goToEditPrefs()
{
    close();
    // When appCommands() gives none, the window still closes but no preferences open.
    if (AppCommands *app = appCommands())
        app->goToEditPrefs();
}

void WelcomeController::goToHelp()
{
    // Help opens first; goToEditPrefs then closes this window and opens the preferences.
    if (AppCommands *app = appCommands())
        app->showHelp();
    goToEditPrefs();
}

void WelcomeController::windowWillClose()
{
    if (AppCommands *app = appCommands())
        app->goToEditPrefs();
}

} // namespace tidybook
