#pragma once

#include "platform/Progress.h"
#include "ui/WindowController.h"

#include <QList>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace Ui {
class ProgressWindow;
}

namespace tidybook {

// The small window that tells what long operation is running and how far it has got. The
// engines drive it through the progress interface; it drives nothing. Long operations run on
// the main thread without returning to the event loop, so every change is painted at once
// (at most every few hundredths of a second). Without a count, each increment moves the bar on,
// so that a phase that cannot count still shows it is working. One command's phases share one
// window: a stop closes it only once the command is over (the event loop runs again), so the
// window neither flickers nor moves between phases. Below verbosity 6 it stays hidden while its
// calls still work.
class ProgressController final : public WindowController, public ProgressReporter
{
    Q_OBJECT

public:
    explicit ProgressController(QObject *parent = nullptr);
    ~ProgressController() override;

    // The windows that a start closes (the duplicates, results and preferences windows).
    void setWindowsToClose(const QList<WindowController *> &windows) { m_windowsToClose = windows; }

    void startAndShowLocalizedString(const QString &key) override;
    int calcQuantaSetDeterminateWithLimit(int n) override;
    void increment() override;
    void incrementAndAdjustLimitTo(int m) override;
    void stop() override;
    void pulse() override;
    // Whether a stop is waiting for the command to end before it closes the window.
    bool closing() const { return m_closePending; }

    QProgressBar *progressBar();
    QLabel *progressText();
    int originalLimit() const { return m_originalLimit; }
    bool userCancel() const { return m_userCancel; }

protected:
    std::unique_ptr<QWidget> loadWindow() override;

private:
    void redraw();

    const std::unique_ptr<Ui::ProgressWindow> m_ui;
    QList<WindowController *> m_windowsToClose;
    int m_originalLimit = 0;
    bool m_userCancel = false;
    bool m_determinate = false;
    bool m_closePending = false;
    // When the window was last painted, to paint at most every few hundredths of a second.
    qint64 m_lastPaint = 0;
};

extern ProgressController *progressController;

} // namespace tidybook
