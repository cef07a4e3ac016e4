/*
 * Drives ProgressController and MessageBoxAlerts against real widgets. The tests cover whether the
 * progress window shows at a given gVerbosity and that consecutive start/stop phases reuse one
 * window whose hiding waits for the event loop. They also cover how pulse and increment move busy
 * versus counted bars, and how a limit turns into quanta. The tests write the global gVerbosity
 * directly, and the first test leaves it at 8 for the rest.
 */
#include "platform/Log.h"
#include "ui/MessageBoxAlerts.h"
#include "ui/ProgressController.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// A window controller with an empty window, to see what the progress window closes.
class PlainWindow final : public WindowController
{
public:
    PlainWindow() : WindowController(QStringLiteral("PlainWindow")) {}

protected:
    std::unique_ptr<QWidget> loadWindow() override { return std::make_unique<QWidget>(); }
};

// Counts the events of one type that a widget receives while it lives.
class EventCounter final : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type, int *count) : m_type(type), m_count(count)
    {
        watched->installEventFilter(this);
    }
    // A bool adds as 0 or 1, and returning false lets the event through, so counting changes
    // nothing the widget sees.
    bool eventFilter(QObject *, QEvent *event) override
    {
        *m_count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

} // namespace

TEST(ProgressController, StaysHiddenBelowVerbositySixButClosesTheOtherWindows)
{
    PlainWindow results;
    results.showWindow();
    ProgressController progress;
    progress.setWindowsToClose({&results});
    // Below six the progress window stays hidden, yet starting still hides the windows handed to
    // setWindowsToClose.
    gVerbosity = 5;
    progress.startAndShowLocalizedString(QStringLiteral("sorting..."));
    EXPECT_FALSE(results.isVisible());
    EXPECT_FALSE(progress.isVisible());
    progress.stop();
    gVerbosity = 6;
    progress.startAndShowLocalizedString(QStringLiteral("sorting..."));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.progressText()->text(), QStringLiteral("Sorting bookmarks..."));
    progress.stop();
    QCoreApplication::processEvents(); // the command is over
    EXPECT_FALSE(progress.isVisible());
    // Once the event loop has run, the window is hidden and its text is cleared.
    EXPECT_TRUE(progress.progressText()->text().isEmpty());
    gVerbosity = 8;
}

// The phases of one command (read, sort, write, analyse) share one window that neither closes
// nor moves between them; without a count, each increment still moves the bar on.
TEST(ProgressController, PhasesOfOneCommandShareOneSteadyWindow)
{
    ProgressController progress;
    int hides = 0;
    // Hide events are counted so that a stop followed at once by a new start can be seen not to
    // hide the window in between.
    EventCounter counter(progress.window(), QEvent::Hide, &hides);
    progress.startAndShowLocalizedString(QStringLiteral("reading..."));
    const QRect where = progress.window()->geometry();
    progress.stop();
    progress.startAndShowLocalizedString(QStringLiteral("eliminating redundant dispositions..."));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.window()->geometry(), where);
    QProgressBar *bar = progress.progressBar();
    QList<int> values;
    for (int i = 0; i < 3; ++i) {
        progress.increment();
        values << bar->value();
    }
    EXPECT_EQ(values, (QList<int>{1, 2, 3})) << "the bar moves without a count";
    progress.stop();
    EXPECT_EQ(hides, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(progress.isVisible());
    // The one deferred hide arrives only with processEvents, after the last stop.
    EXPECT_EQ(hides, 1);
}

// A long loop without a count pulses: the busy bar moves on (painting at most every 40 ms);
// a bar with a count moves only with its count.
TEST(ProgressController, PulsesMoveOnlyABusyBar)
{
    ProgressController progress;
    progress.startAndShowLocalizedString(QStringLiteral("flattening and counting..."));
    QProgressBar *bar = progress.progressBar();
    const int busy = bar->value();
    // 50 ms outlasts the 40 ms painting interval, so this pulse is allowed to repaint.
    QThread::msleep(50);
    progress.pulse();
    EXPECT_NE(bar->value(), busy);
    progress.calcQuantaSetDeterminateWithLimit(1000);
    QThread::msleep(50);
    progress.pulse();
    // With a limit of 1000 the bar is counted, so pulse leaves it at its count of 0.
    EXPECT_EQ(bar->value(), 0);
    progress.stop();
}

TEST(ProgressController, QuantaAndLimits)
{
    ProgressController progress;
    // The expected quanta fit limit / 100 in integer division: 99 gives 0, 250 gives 2 and 1000
    // gives 10.
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(99), 0);
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(100), 1);
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(250), 2);
    progress.stop();
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(0), 0);
    // A limit of 0 leaves maximum 0, which is a QProgressBar's busy mode.
    EXPECT_EQ(progress.progressBar()->maximum(), 0); // still indeterminate
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(1000), 10);
    progress.increment();
    progress.incrementAndAdjustLimitTo(800);
    // In quanta, 800 / 100 gives the new maximum of 80, and the two steps give a value of 2.
    EXPECT_EQ(progress.progressBar()->maximum(), 80);
    EXPECT_EQ(progress.progressBar()->value(), 2);
}

TEST(MessageBoxAlerts, DefaultButtonAnswersOneAndAlternateZero)
{
    MessageBoxAlerts alerts;
    AlertPresenter::Alert alert;
    alert.title = QStringLiteral("Bookmarks File Conflict!");
    alert.message = QStringLiteral("message");
    alert.defaultButton = QStringLiteral("Write");
    alert.alternateButton = QStringLiteral("Cancel");
    for (const auto &[buttonName, expected] : {std::pair{"defaultButton", 1}, std::pair{"alternateButton", 0}}) {
        // The zero-delay timer fires inside the modal loop that runAlert enters, while the box is
        // the active modal widget; a failing ASSERT_NE there leaves only the lambda.
        QTimer::singleShot(0, [name = QString::fromLatin1(buttonName)] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->findChild<QPushButton *>(name)->click();
        });
        // The buttons are found by object name; the default button must answer 1 and the alternate
        // 0.
        EXPECT_EQ(alerts.runAlert(alert), expected) << buttonName;
    }
}
