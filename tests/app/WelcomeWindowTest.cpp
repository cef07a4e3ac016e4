// The welcome window of a first run, driven through its buttons and keys.
#include "AppFixture.h"

#include "platform/Help.h"
#include "ui/HelpController.h"
#include "ui/PrefsWindowController.h"
#include "ui/WelcomeController.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tidybook;

namespace {

// Launches with no stored preferences so the welcome window is showing and active at the start of
// each test; every URL that would go to a browser is collected in m_opened instead.
class WelcomeWindow : public test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Returning true reports the URL as opened, so the code under test goes on as if a browser
        // had handled it.
        setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        launchAt(QTime(10, 0)); // no stored preferences: a first run
        setClockForTesting(QDateTime());
        ASSERT_TRUE(welcomeController->isVisible());
        QApplication::setActiveWindow(welcomeController->window());
    }

    void TearDown() override
    {
        // The opener captures this fixture, which is destroyed after the test, so it is cleared
        // before the next test can call it.
        setUrlOpener(nullptr);
        AppFixture::TearDown();
    }

    // Looks a widget up by object name on the welcome window; a missing one fails the test with
    // its name and comes back as null.
    template <typename T = QPushButton>
    T *outlet(const char *name)
    {
        T *widget = welcomeController->window()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QList<QUrl> m_opened;
};

} // namespace

TEST_F(WelcomeWindow, GreetsWithTheVersionAndFollowsTheCommandKey)
{
    EXPECT_EQ(outlet<QLabel>("textWelcome")->text(), QStringLiteral("Welcome to Tidybook version 4.0.0!"));
    EXPECT_TRUE(outlet("buttonReadNow")->isDefault());
    // The layout's own background, not the other windows' colour.
    EXPECT_NE(welcomeController->window()->palette().color(QPalette::Window), WindowController::applicationBackgroundColor());

    QWidget *window = welcomeController->window();
    EXPECT_EQ(outlet("buttonSkipIt")->text(), QStringLiteral("Skip It"));
    // While Ctrl is held only Skip It shows its shortcut; Read Now's title stays the same.
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(outlet("buttonSkipIt")->text(), QStringLiteral("Skip It Ctrl+K"));
    EXPECT_EQ(outlet("buttonReadNow")->text(), QStringLiteral("Read Now"));
    QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(outlet("buttonSkipIt")->text(), QStringLiteral("Skip It"));
}

// Every way out of the window leads to the preferences; only Read Now opens the help first.
TEST_F(WelcomeWindow, EveryWayOnOpensThePreferencesAndReadNowTheHelpFirst)
{
    struct Way
    {
        const char *name;
        std::function<void()> take;
        bool help;
    };
    // The Return way must come first: it relies on Read Now having the focus, which the shared
    // fixture gives when the window first opens.
    const Way ways[] = {
        // Read Now has the focus when the window first opens.
        {"Return", [this] {
             // A failing ASSERT here ends only this lambda, and the loop's checks after take()
             // still run.
             ASSERT_EQ(QApplication::focusWidget(), outlet("buttonReadNow"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         true},
        {"Skip It", [this] { QTest::mouseClick(outlet("buttonSkipIt"), Qt::LeftButton); }, false},
        {"Ctrl+K", [] { QTest::keyClick(welcomeController->window(), Qt::Key_K, Qt::ControlModifier); }, false},
        {"close box", [] { welcomeController->window()->close(); }, false},
        {"Read Now", [this] { QTest::mouseClick(outlet("buttonReadNow"), Qt::LeftButton); }, true},
    };
    // Each way starts with help and preferences closed and the welcome window shown again, so a
    // window opened by an earlier way cannot satisfy the checks.
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        m_opened.clear();
        helpController->close();
        prefsWindowController->close();
        welcomeController->showWindow();
        QApplication::setActiveWindow(welcomeController->window());
        way.take();
        EXPECT_FALSE(welcomeController->isVisible());
        EXPECT_TRUE(prefsWindowController->isVisible());
        EXPECT_EQ(helpController->isVisible(), way.help);
        if (way.help) {
            EXPECT_EQ(helpController->currentPage(), QStringLiteral("index.html"));
        }
        EXPECT_TRUE(m_opened.isEmpty()); // the help needs no browser
    }
}
