/*
 * Provides the base controller for a window that its subclass builds through loadWindow the first
 * time window() is called. It also provides the process-wide command object, the headless flag,
 * shortcut titles written for this platform, and a drawn application icon. One event filter, on
 * the window and on the whole application, follows the Control key for flagsChanged and saves the
 * geometry to QSettings on move, resize and close. At close it records the window's area and frame
 * margins, so the next showing puts the window back inside the available screen.
 */
#include "ui/WindowController.h"

#include "platform/Log.h"
#include "ui/AppCommands.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QSettings>

#include <algorithm>

namespace tidybook {

namespace {

// Process-wide values, reached only through the accessor functions below.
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
    // The filter was installed on the application as well, so it is removed there too; the check
    // skips this when no application object exists.
    if (qApp)
        qApp->removeEventFilter(this);
}

QWidget *WindowController::window()
{
    if (!m_window) {
        // m_window is set before awakeFromNib runs, so a call to window() from awakeFromNib
        // returns it instead of loading again.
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
    // Headless runs still build the window so its controls and titles exist; only showing it is
    // skipped.
    if (runningHeadless())
        return;
    // Worked out before show(), because only a window that was hidden is placed and clamped.
    const bool appearing = !w->isVisible();
    if (appearing)
        placeAsBefore();
    w->show();
    if (appearing) {
        // The layout may have made the window larger than the frame it was given.
        const QRect area = w->geometry();
        const QRect onScreen = clampedToScreen(area, m_frameMargins, availableGeometryFor(area));
        if (onScreen != area)
            w->setGeometry(onScreen);
    }
    w->raise();
    w->activateWindow();
}

void WindowController::placeAsBefore()
{
    // The window's area, not its frame: where the window system adds the frame after mapping,
    // placing a frame position would creep by the title bar's height with every showing.
    if (!m_areaAtClose.isValid()) {
        // Never shown and nothing remembered: the middle of the screen.
        if (!m_window->testAttribute(Qt::WA_Moved)) {
            if (const QScreen *screen = QGuiApplication::primaryScreen()) {
                // The size is at least the minimum size hint, so a window not yet laid out is
                // centred by the size it will have.
                QRect area(QPoint(), m_window->size().expandedTo(m_window->minimumSizeHint()));
                area.moveCenter(screen->availableGeometry().center());
                m_window->move(area.topLeft());
            }
        }
        return;
    }
    // m_frameMargins are those from the last close, or zero if the window has never closed.
    m_window->setGeometry(clampedToScreen(m_areaAtClose, m_frameMargins, availableGeometryFor(m_areaAtClose)));
}

QRect WindowController::availableGeometryFor(const QRect &area)
{
    const QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Worked example: available (0,0,1920,1080) with a 30-pixel top margin gives inside
// (0,30,1920,1050), whose bottom is 1079. An area (1500,100,800,600) keeps its size, its left
// becomes min(1500, 1919-800+1) = 1120 and its top stays at 100. The +1 is needed because QRect's
// right() and bottom() are inclusive. The size is shrunk first, which keeps every clamp's lower
// bound at or below its upper bound.
QRect WindowController::clampedToScreen(const QRect &area, const QMargins &frame, const QRect &available)
{
    if (!available.isValid())
        return area;
    const QRect inside = available.marginsRemoved(frame);
    QRect result = area;
    result.setWidth(std::min(area.width(), inside.width()));
    result.setHeight(std::min(area.height(), inside.height()));
    result.moveLeft(std::clamp(result.left(), inside.left(), inside.right() - result.width() + 1));
    result.moveTop(std::clamp(result.top(), inside.top(), inside.bottom() - result.height() + 1));
    return result;
}

void WindowController::close()
{
    if (!m_window || !m_window->isVisible())
        return;
    // close() delivers the Close event synchronously, so while this flag is set the filter skips
    // windowWillClose but still calls windowClosed.
    m_closingFromCode = true;
    m_window->close();
    m_closingFromCode = false;
}

void WindowController::setFrameAutosaveName(const QString &name)
{
    m_autosaveName = name;
    QWidget *w = window();
    const QByteArray geometry = QSettings().value(QStringLiteral("frames/") + name).toByteArray();
    // If nothing is stored or restoreGeometry fails, the window keeps its place and m_areaAtClose
    // is unchanged.
    if (!geometry.isEmpty() && w->restoreGeometry(geometry)) {
        // A frame saved on a larger screen, or one that is gone, comes back within this one.
        m_areaAtClose = w->geometry();
        placeAsBefore();
    }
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
        // The release may reach another window, so deactivation resets the key to up.
        if (watched == m_window.get() && m_commandKeyDown) {
            m_commandKeyDown = false;
            flagsChanged(false);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Moves made while the window is hidden, such as placeAsBefore before show(), are not
        // saved.
        if (watched == m_window.get() && m_window->isVisible())
            saveFrame();
        break;
    case QEvent::Close:
        if (watched == m_window.get()) {
            if (m_window->isVisible()) {
                m_areaAtClose = m_window->geometry();
                const QRect frame = m_window->frameGeometry();
                // Example: an area top of 130 and a frame top of 100 give a top margin of 30.
                m_frameMargins = QMargins(m_areaAtClose.left() - frame.left(), m_areaAtClose.top() - frame.top(),
                                          frame.right() - m_areaAtClose.right(), frame.bottom() - m_areaAtClose.bottom());
            }
            saveFrame();
            if (!m_closingFromCode)
                windowWillClose();
            windowClosed();
        }
        break;
    default:
        break;
    }
    // The event is never consumed, so it always reaches its target.
    return QObject::eventFilter(watched, event);
}

QString platformShortcutTitle(const QString &title)
{
#ifdef Q_OS_MACOS
    return title;
#else
    QString t = title;
    // The combined symbol is replaced first. Otherwise "⌥⌘S" would become "⌥Ctrl+S" and then
    // "Alt+Ctrl+S".
    t.replace(QStringLiteral("⌥⌘"), QStringLiteral("Ctrl+Alt+"));
    t.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl+"));
    t.replace(QStringLiteral("⌥"), QStringLiteral("Alt+"));
    t.replace(QStringLiteral("⌫"), QStringLiteral("Del"));
    return t;
#endif
}

QIcon applicationIcon()
{
    // Drawn once, on the first call; later calls return the same icon.
    static const QIcon icon = [] {
        QIcon result;
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // Shapes are laid out on a 64-unit grid and scaled. For example, at size 16, s is 0.25
            // and the cover is 11 by 13 pixels at (2.5, 1.5).
            const qreal s = size / 64.0;
            // A violet book with a ribbon and three tidy lines.
            QPainterPath cover;
            cover.addRoundedRect(QRectF(10 * s, 6 * s, 44 * s, 52 * s), 6 * s, 6 * s);
            QLinearGradient gradient(0, 0, 0, size);
            gradient.setColorAt(0, QColor(0x8e, 0x6c, 0xf0));
            gradient.setColorAt(1, QColor(0x5b, 0x3c, 0xc4));
            p.fillPath(cover, gradient);
            // A darker strip 7 units wide along the cover's left edge.
            p.fillRect(QRectF(10 * s, 6 * s, 7 * s, 52 * s), QColor(0x4a, 0x2f, 0xa6));
            // The pen is at least 1 pixel wide. At size 16, 3.2 × 0.25 = 0.8, which is raised to
            // 1.
            p.setPen(QPen(QColor(255, 255, 255, 230), std::max(1.0, 3.2 * s), Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(24 * s, (20 + 10 * i) * s), QPointF((46 - 6 * i) * s, (20 + 10 * i) * s));
            QPainterPath ribbon;
            ribbon.moveTo(42 * s, 6 * s);
            ribbon.lineTo(50 * s, 6 * s);
            ribbon.lineTo(50 * s, 22 * s);
            ribbon.lineTo(46 * s, 18 * s);
            ribbon.lineTo(42 * s, 22 * s);
            ribbon.closeSubpath();
            p.fillPath(ribbon, QColor(0xff, 0xc8, 0x3d));
            p.end();
            result.addPixmap(pixmap);
        }
        return result;
    }();
    return icon;
}

} // namespace tidybook
