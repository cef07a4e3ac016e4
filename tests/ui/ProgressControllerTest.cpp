#include "platform/Log.h"
#include "ui/MessageBoxAlerts.h"
#include "ui/ProgressController.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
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

} // namespace

TEST(ProgressController, StaysHiddenBelowVerbositySixButClosesTheOtherWindows)
{
    PlainWindow results;
    results.showWindow();
    ProgressController progress;
    progress.setWindowsToClose({&results});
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
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(progress.progressText()->text().isEmpty());
    gVerbosity = 8;
}

TEST(ProgressController, QuantaAndLimits)
{
    ProgressController progress;
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(99), 0);
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(100), 1);
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(250), 2);
    progress.stop();
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(0), 0);
    EXPECT_EQ(progress.progressBar()->maximum(), 0); // still indeterminate
    EXPECT_EQ(progress.calcQuantaSetDeterminateWithLimit(1000), 10);
    progress.increment();
    progress.incrementAndAdjustLimitTo(800);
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
        QTimer::singleShot(0, [name = QString::fromLatin1(buttonName)] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->findChild<QPushButton *>(name)->click();
        });
        EXPECT_EQ(alerts.runAlert(alert), expected) << buttonName;
    }
}
