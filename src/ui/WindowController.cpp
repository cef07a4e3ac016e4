#include "ui/WindowController.h"

#include "platform/Log.h"
#include "ui/AppCommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QSettings>

namespace tidybook {

namespace {

AppCommands *gAppCommands = nullptr;
bool gHeadless = false;

} // namespace

AppCommands *appCommands() { return gAppCommands; }

void setAppCommands(AppCommands *commands) { gAppCommands = commands; }

bool WindowController::runningHeadless() { return gHeadless; }

void WindowController::setRunningHeadless(bool headless) { gHeadless = headless; }

WindowController::WindowController(const QString &layoutName, QObject *parent) : QObject(parent), m_layoutName(layoutName) {}

WindowController::~WindowController()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (qApp)
        qApp->removeEventFilter(this);
}

QWidget *WindowController::window()
{
    if (!m_window) {
        m_window = loadWindow();
        m_window->setObjectName(m_layoutName);
        m_window->installEventFilter(this);
        // Modifier keys go to whichever widget has the focus: watch them application-wide.
        qApp->installEventFilter(this);
        awakeFromNib();
    }
    return m_window.get();
}

void WindowController::showWindow()
{
    QWidget *w = window();
    if (runningHeadless())
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

void WindowController::close()
{
    if (!m_window || !m_window->isVisible())
        return;
    m_closingFromCode = true;
    m_window->close();
    m_closingFromCode = false;
}

void WindowController::setFrameAutosaveName(const QString &name)
{
    m_autosaveName = name;
    QWidget *w = window();
    const QByteArray geometry = QSettings().value(QStringLiteral("frames/") + name).toByteArray();
    if (!geometry.isEmpty())
        w->restoreGeometry(geometry);
}

void WindowController::saveFrame()
{
    if (m_autosaveName.isEmpty() || !m_window)
        return;
    QSettings().setValue(QStringLiteral("frames/") + m_autosaveName, m_window->saveGeometry());
}

void WindowController::setBackgroundColor(const QColor &color)
{
    QWidget *w = window();
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

void WindowController::flagsChanged(bool) {}

bool WindowController::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt::Key_Control is the Command key on macOS and Ctrl elsewhere. Whether a modifier's own
        // press carries its flag differs between platforms, so the event type decides.
        if (m_window && m_window->isActiveWindow() && key->key() == Qt::Key_Control && !key->isAutoRepeat()) {
            const bool down = event->type() == QEvent::KeyPress;
            if (down != m_commandKeyDown) {
                m_commandKeyDown = down;
                flagsChanged(down);
            }
        }
        break;
    }
    case QEvent::WindowDeactivate:
        if (watched == m_window.get() && m_commandKeyDown) {
            m_commandKeyDown = false;
            flagsChanged(false);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_window.get() && m_window->isVisible())
            saveFrame();
        break;
    case QEvent::Close:
        if (watched == m_window.get()) {
            saveFrame();
            if (!m_closingFromCode)
                windowWillClose();
            windowClosed();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QString platformShortcutTitle(const QString &title)
{
#ifdef Q_OS_MACOS
    return title;
#else
    QString t = title;
    t.replace(QStringLiteral("⌥⌘"), QStringLiteral("Ctrl+Alt+"));
    t.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl+"));
    t.replace(QStringLiteral("⌥"), QStringLiteral("Alt+"));
    t.replace(QStringLiteral("⌫"), QStringLiteral("Del"));
    return t;
#endif
}

} // namespace tidybook
