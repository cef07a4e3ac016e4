/*
 * Tests the results window: how dates are worded, what the report says and which buttons are
 * enabled as the file's state changes, whether a quiet run shows the window or asks to quit, and
 * the button titles while Ctrl is held. The tests that use AppFixture launch first with launchAt,
 * which builds the results window that outlets() then searches. Several tests set the test clock
 * and clear it again with a null date-time so that later steps use no fixed time.
 */
#include "AppFixture.h"

#include "bookmarks/BookmarkWalk.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tidybook;
using test::AppFixture;

namespace {

// The results window's outlets, found by their names.
struct ResultsOutlets
{
    QLabel *textTop;
    QLabel *textVersion;
    QPushButton *buttonSort;
    QPushButton *buttonAnalyze;
    QPushButton *buttonFixDupes;
};

// Finds each widget by its object name on resultsController's window, so it only works after a
// launch; a widget that is not found comes back as null.
ResultsOutlets outlets()
{
    QWidget *w = resultsController->window();
    return {w->findChild<QLabel *>(QStringLiteral("textTop")), w->findChild<QLabel *>(QStringLiteral("textVersion")),
            w->findChild<QPushButton *>(QStringLiteral("buttonSort")),
            w->findChild<QPushButton *>(QStringLiteral("buttonAnalyze")),
            w->findChild<QPushButton *>(QStringLiteral("buttonFixDupes"))};
}

} // namespace

TEST(ResultsWords, DatesReadAsTodayYesterdayOrDaysAgo)
{
    struct Case
    {
        QDateTime date;
        QDateTime now;
        const char *words;
    };
    const auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
    // Each case is worded relative to its own now, not to the real clock, so every expected text
    // depends on both dates of its row.
    const Case cases[] = {
        {at(2026, 6, 1, 9, 30), at(2026, 6, 1, 18, 0), "today at 09:30"},
        {at(2026, 5, 31, 23, 59), at(2026, 6, 1, 0, 1), "yesterday at 23:59"},
        {at(2026, 5, 20, 8, 0), at(2026, 6, 1, 8, 0), "12 days ago at 08:00"},
        {at(2026, 12, 31, 12, 0), at(2027, 1, 1, 12, 0), "yesterday at 12:00"},
        {at(2024, 12, 31, 12, 0), at(2025, 1, 1, 12, 0), "today at 12:00"}, // day 366 of a leap year
        {at(2026, 1, 1, 12, 0), at(2026, 12, 31, 12, 0), "364 days ago at 12:00"},
        {at(2026, 6, 3, 12, 0), at(2026, 6, 1, 12, 0), "-2 days ago at 12:00"},
    };
    for (const Case &c : cases) {
        // Sets the clock the helper reads as now, then passes the date as seconds since 2001
        // because that is the form easyTalkDateTimeOf takes.
        setClockForTesting(c.now);
        EXPECT_EQ(ResultsController::easyTalkDateTimeOf(secsSince2001(c.date)), QString::fromLatin1(c.words));
    }
    // Clears the clock left by the last case.
    setClockForTesting(QDateTime());
}

TEST_F(AppFixture, ReportSentencesAndGrayoutsFollowTheState)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0)); // sorts and analyses
    // The launch above ran at a fixed 10:00; clearing the clock lets showResults word the sort
    // time against the current time.
    setClockForTesting(QDateTime());
    const ResultsOutlets o = outlets();
    const ResultsOutlets *ui = &o;
    EXPECT_TRUE(ui->textTop->text().startsWith(QStringLiteral("Tidybook has just sorted your Safari bookmarks.\n")));
    EXPECT_TRUE(ui->textTop->text().contains(QStringLiteral("pairs of duplicate bookmarks.")));
    EXPECT_TRUE(ui->buttonFixDupes->isEnabled());
    EXPECT_FALSE(ui->buttonAnalyze->isEnabled());
    EXPECT_EQ(ui->textVersion->text(), QStringLiteral("Tidybook version 4.0.0"));

    resultsController->showResults(); // the next showing tells since when
    EXPECT_TRUE(ui->textTop->text().startsWith(QStringLiteral("Your bookmarks were sorted as of today at")))
        << ui->textTop->text().toStdString();
    EXPECT_TRUE(ui->textTop->text().contains(QStringLiteral("Your bookmarks are sorted.")));

    // Other settings now than those the file was sorted under: it asks for a sort.
    gSortBy = kSortByURL;
    resultsController->showResults();
    EXPECT_TRUE(ui->textTop->text().contains(QStringLiteral(" under other preferences.\n\nPress Ctrl+S if you want to "
                                                            "sort them by your current preferences.")))
        << ui->textTop->text().toStdString();
    gSortBy = kSortByTitle;

    // The browser changes the file a little later: modified, and the analysis is no longer current.
    test::writeFile(gBookmarksFilePath, test::readFile(gBookmarksFilePath) + "\n");
    // Both the access and modification times are set five seconds ahead, so the file's time is
    // later than the sort even when the write and the sort fall within the same second.
    const qint64 later = QDateTime::currentSecsSinceEpoch() + 5;
    const struct timespec times[2] = {{later, 0}, {later, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(gBookmarksFilePath).constData(), times, 0), 0);
    resultsController->showResults();
    EXPECT_TRUE(ui->textTop->text().contains(QStringLiteral(", but were modified today at")));
    EXPECT_FALSE(ui->textTop->text().contains(QStringLiteral("You have")));
    EXPECT_FALSE(ui->buttonFixDupes->isEnabled());
    EXPECT_TRUE(ui->buttonAnalyze->isEnabled());
    EXPECT_TRUE(ui->buttonSort->isEnabled());
}

// With the window closed, each case sets a verbosity and shows the results again. A rise in
// quitRequests() shows that showResults asked to quit instead of staying open. Without an analysis
// only verbosity 8 shows the window; after an analysis, 5 does as well, and 3 still does not.
TEST_F(AppFixture, QuietRunsQuitUnlessDuplicatesAreWorthShowing)
{
    storePreferences(gCFBundleShortVersionString, false); // no schedule, which would force a sort on launch
    gSortOnLaunch = false;
    m_prefs->setBooleanPref(m_prefs->keySortOnLaunch, false);
    launchAt(QTime(10, 0));
    resultsController->close();
    // Without an analysis, then after one that found pairs (the demo file holds duplicates).
    struct Case
    {
        bool analysed;
        int verbosity;
        bool shown;
    };
    const Case cases[] = {{false, 3, false}, {false, 5, false}, {false, 8, true},
                          {true, 5, true},   {true, 3, false},  {true, 8, true}};
    for (const Case &c : cases) {
        // Only the first analysed case runs the analysis; the ones after it keep that analysis.
        if (c.analysed && !dupes->bookmarksAreAnalyzed())
            m_app->analyze();
        resultsController->close();
        gVerbosity = c.verbosity;
        const int quits = m_app->quitRequests();
        resultsController->showResults();
        EXPECT_EQ(resultsVisible(), c.shown) << c.verbosity;
        EXPECT_EQ(m_app->quitRequests() > quits, !c.shown) << c.verbosity;
        resultsController->close();
        // Sets verbosity back to 8 so that the next case starts from the same value.
        gVerbosity = 8;
    }
}

TEST_F(AppFixture, CommandKeySwitchesTheButtonTitles)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0));
    QWidget *window = resultsController->window();
    window->activateWindow();
    // The window is made active so that the key events reach it and its buttons react to Ctrl.
    QApplication::setActiveWindow(window);
    const ResultsOutlets o = outlets();
    const ResultsOutlets *ui = &o;
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(ui->buttonSort->text(), QStringLiteral("Sort Ctrl+S"));
    EXPECT_EQ(ui->buttonAnalyze->text(), QStringLiteral("Analyze Ctrl+A"));
    QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(ui->buttonSort->text(), QStringLiteral("Sort"));
}
