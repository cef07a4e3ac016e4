#include "ui/ProgressController.h"

#include "platform/Log.h"
#include "platform/Strings.h"

#include "ui_ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace tidybook {

ProgressController *progressController = nullptr;

ProgressController::ProgressController(QObject *parent)
    : WindowController(QStringLiteral("ProgressWindow"), parent), m_ui(std::make_unique<Ui::ProgressWindow>())
{
}

ProgressController::~ProgressController() = default;

std::unique_ptr<QWidget> ProgressController::loadWindow()
{
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(widget.get());
    return widget;
}

QProgressBar *ProgressController::progressBar()
{
    window();
    return m_ui->progressBar;
}

QLabel *ProgressController::progressText()
{
    window();
    return m_ui->progressText;
}

namespace {

// The bar is painted at most this often while an operation runs.
constexpr qint64 kPaintIntervalMs = 40;

qint64 millisecondsNow()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

void ProgressController::redraw()
{
    if (!isVisible())
        return;
    m_lastPaint = millisecondsNow();
    window()->repaint();
}

void ProgressController::startAndShowLocalizedString(const QString &key)
{
    for (WindowController *other : m_windowsToClose)
        other->close();
    QWidget *w = window();
    m_userCancel = false;
    m_closePending = false; // the next phase of the same command: the window stays
    m_ui->progressText->setText(localizedString(key));
    if (gVerbosity < 6)
        return;
    if (!w->isVisible()) {
        // One size for every text, so that the window keeps its place between phases.
        w->adjustSize();
        w->setFixedSize(std::max(w->width(), w->minimumSizeHint().width()), w->sizeHint().height());
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = w->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            w->move(frame.topLeft());
        }
    }
    if (!m_determinate)
        m_ui->progressBar->setRange(0, 0); // busy
    const bool appearing = !w->isVisible();
    showWindow();
    if (appearing && !runningHeadless()) {
        // The long operation keeps the main thread: let the window system map the window now
        // (no user input is handled meanwhile), or it would stay blank until the work is done.
        QElapsedTimer waited;
        waited.start();
        while (!w->windowHandle()->isExposed() && waited.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    redraw();
}

int ProgressController::calcQuantaSetDeterminateWithLimit(int n)
{
    window();
    m_originalLimit = n;
    if (n > 0) {
        m_determinate = true;
        m_ui->progressBar->setRange(0, 100);
        m_ui->progressBar->setValue(0);
        redraw();
    }
    return progressQuanta(n);
}

void ProgressController::increment()
{
    window();
    QProgressBar *bar = m_ui->progressBar;
    if (!m_determinate) {
        // Work goes on without a count: the bar fills and starts again.
        if (bar->maximum() == 0)
            bar->setRange(0, 100);
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 1);
    } else {
        bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    }
    if (millisecondsNow() - m_lastPaint >= kPaintIntervalMs)
        redraw();
}

void ProgressController::pulse()
{
    if (!m_determinate && millisecondsNow() - m_lastPaint >= kPaintIntervalMs)
        increment();
}

void ProgressController::incrementAndAdjustLimitTo(int m)
{
    window();
    if (m_originalLimit <= 0 || !m_determinate)
        return; // only meaningful after a positive count
    const qint64 maximum = static_cast<qint64>(m) * 100 / m_originalLimit;
    m_ui->progressBar->setMaximum(static_cast<int>(std::max<qint64>(maximum, 1)));
    m_ui->progressBar->setValue(std::min(m_ui->progressBar->value() + 1, m_ui->progressBar->maximum()));
    if (millisecondsNow() - m_lastPaint >= kPaintIntervalMs)
        redraw();
}

void ProgressController::stop()
{
    window();
    m_determinate = false;
    m_ui->progressBar->setRange(0, 0);
    if (!isVisible()) {
        m_ui->progressText->setText(QString());
        return;
    }
    // Closed once the command is over; a phase that follows at once keeps the window.
    m_closePending = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_closePending)
            return;
        m_closePending = false;
        m_ui->progressText->setText(QString());
        close();
    });
}

} // namespace tidybook
