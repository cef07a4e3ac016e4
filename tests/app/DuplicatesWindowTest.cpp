// The duplicates window driven through its buttons and keys, inside the real application: the
// file on disk is what each walk leaves behind.
#include "AppFixture.h"
#include "BookmarkXml.h"

#include "platform/Progress.h"
#include "ui/ProgressController.h"

#include "platform/Help.h"
#include "platform/Strings.h"
#include "ui/DupesController.h"
#include "ui/HelpController.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

using namespace tidybook;

namespace {

// Bookmarks ("leaves") and folders; the files' top dictionary has no title of its own.
const auto leaf = test::bookmark;
using test::bookmarksFile;
using test::folder;

const QByteArray kU = "https://example.com/u";
const QByteArray kV = "https://example.com/v";
const QByteArray kW = "https://example.com/w";

// The titles of the bookmarks in the file on disk, in file order.
QStringList titlesOnDisk()
{
    static const QRegularExpression title(QStringLiteral("<key>title</key>\\s*<string>([^<]*)</string>"));
    QStringList titles;
    const QString xml = QString::fromUtf8(test::readFile(gBookmarksFilePath));
    for (auto it = title.globalMatch(xml); it.hasNext();)
        titles << it.next().captured(1);
    return titles;
}

// A path drawn as the window draws it: outermost name first, each line further in.
QString tree(const QStringList &outermostFirst)
{
    const QString arrow = localizedString("funkyDownRightArrowSymbol");
    QStringList lines;
    for (qsizetype k = 0; k < outermostFirst.size(); ++k)
        lines << QString(5 * k, u' ') + (k ? arrow : QString()) + outermostFirst[k];
    return lines.join(u'\n');
}

class DuplicatesWindow : public test::AppFixture
{
protected:
    void TearDown() override
    {
        setUrlOpener(nullptr);
        AppFixture::TearDown();
    }

    // Starts the application on the file without sorting it, analyses, and opens the window
    // from the results window. An aged file was last written a while ago.
    void openOn(const QByteArray &file, bool aged = false, const std::function<void(PrefsController &)> &prefs = {})
    {
        test::writeFile(gBookmarksFilePath, file);
        if (aged) {
            const qint64 before = QDateTime::currentSecsSinceEpoch() - 100;
            const struct timespec times[2] = {{before, 0}, {before, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(gBookmarksFilePath).constData(), times, 0), 0);
        }
        storePreferences(gCFBundleShortVersionString, false);
        m_prefs->setBooleanPref(m_prefs->keySortOnLaunch, false);
        if (prefs)
            prefs(*m_prefs);
        m_prefs->synchronize();
        launchAt(QTime(10, 0));
        setClockForTesting(QDateTime());
        m_app->analyze();
        QTest::mouseClick(resultsController->window()->findChild<QPushButton *>(QStringLiteral("buttonFixDupes")),
                          Qt::LeftButton);
        ASSERT_TRUE(dupesController->isVisible());
        QApplication::setActiveWindow(dupesController->window());
    }

    template <typename T = QPushButton>
    T *outlet(const char *name)
    {
        T *widget = dupesController->window()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char *button) { QTest::mouseClick(outlet(button), Qt::LeftButton); }
    QString text(const char *field) { return outlet<QLabel>(field)->text(); }
    QString countdown() { return text("textCountdown"); }
    // "A-B": the titles of the two copies on show (the last line of each path).
    QString pairOnShow()
    {
        return text("textBookmark1").section(u' ', -1) + u'-' + text("textBookmark2").section(u' ', -1);
    }
    void reopenFromResults()
    {
        ASSERT_TRUE(resultsVisible());
        QTest::mouseClick(resultsController->window()->findChild<QPushButton *>(QStringLiteral("buttonFixDupes")),
                          Qt::LeftButton);
        ASSERT_TRUE(dupesController->isVisible());
    }

    test::ScriptedAlerts m_alerts;
};

} // namespace

TEST_F(DuplicatesWindow, WalkThroughThreeCopiesShowsEachPairAndSavesTheDecisions)
{
    openOn(bookmarksFile({folder("BookmarksBar", {folder("News", {leaf("CopyA", kU)}), leaf("CopyB", kU)}),
                          folder("BookmarksMenu", {leaf("CopyC", kU), leaf("Other", kV)})}));
    // Flattened A, B, C: the pairs (A,B), (A,C), (B,C).
    EXPECT_EQ(text("textURL"), QString::fromLatin1(kU));
    // The collections by the names the user knows them by.
    EXPECT_EQ(text("textBookmark1"), tree({QStringLiteral("Bookmarks Bar"), QStringLiteral("News"), QStringLiteral("CopyA")}));
    EXPECT_EQ(text("textBookmark2"), tree({QStringLiteral("Bookmarks Bar"), QStringLiteral("CopyB")}));
    EXPECT_EQ(countdown(), QStringLiteral("3 left to decide."));
    EXPECT_EQ(text("textVersion"), gCFBundleShortVersionString);
    EXPECT_EQ(text("textTip"), QStringLiteral("Tip: hold down Ctrl to see each button's keyboard shortcut."));

    click("buttonNextPair");
    EXPECT_EQ(pairOnShow(), QStringLiteral("CopyA-CopyC"));
    EXPECT_EQ(text("textBookmark2"), tree({QStringLiteral("Bookmarks Menu"), QStringLiteral("CopyC")}));
    EXPECT_EQ(countdown(), QStringLiteral("2 left to decide."));

    click("buttonDelete1"); // CopyA: decides (A,C) and the skipped (A,B) alike
    EXPECT_EQ(pairOnShow(), QStringLiteral("CopyB-CopyC"));
    EXPECT_EQ(countdown(), QStringLiteral("1 left to decide."));
    EXPECT_EQ(m_alerts.beeps(), 0);

    EXPECT_EQ(text("textSaveSummary"), QStringLiteral("Save will delete 1 bookmark and mark 0 allowed."));

    click("buttonMarkAllowed2"); // CopyC
    EXPECT_EQ(m_alerts.beeps(), 1);
    // The end of the pairs is said beneath the address field, which is left empty.
    EXPECT_EQ(text("textURL"), QString());
    EXPECT_TRUE(outlet<QLabel>("textEndOfPairs")->isVisible());
    EXPECT_EQ(text("textEndOfPairs"), localizedString("That was the last duplicate pair.  Click \"Save\" to execute the "
                                                      "dispositions you have made, if any."));
    EXPECT_EQ(text("textSaveSummary"), QStringLiteral("Save will delete 1 bookmark and mark 1 allowed."));
    EXPECT_EQ(text("textBookmark1"), QString());
    EXPECT_EQ(text("textBookmark2"), QString());
    EXPECT_EQ(countdown(), QStringLiteral("0 left to decide."));

    click("buttonSave");
    EXPECT_FALSE(dupesController->isVisible());
    EXPECT_TRUE(resultsVisible());
    EXPECT_EQ(titlesOnDisk(), (QStringList{QStringLiteral("CopyB"), QStringLiteral("CopyC (+)"), QStringLiteral("Other")}));
    EXPECT_TRUE(dupes->bookmarksAreAnalyzed());
    EXPECT_EQ(dupes->nBookmarks(), 3);
    EXPECT_EQ(dupes->nDupedBookmarkPairs(), 0);
}

TEST_F(DuplicatesWindow, PriorPairUndoesAcrossPairsThatShareABookmark)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("C", kU), leaf("D", kV),
                                                  leaf("E", kV)})}));
    // The pairs (A,B), (A,C), (B,C), (D,E).
    struct Step
    {
        const char *button;
        const char *shown; // nullptr: no pair left
        const char *countdown;
    };
    const Step steps[] = {
        {"buttonDelete1", "B-C", "2 left to decide."},  // A goes: (A,B) and (A,C) are decided
        {"buttonNextPair", "D-E", "1 left to decide."}, // (B,C) skipped
        // Only the skipped pair is left: not "0 left to decide".
        {"buttonDelete2", nullptr, "1 skipped, none left to decide. Start Over shows them again."},
        {"buttonPriorPair", "D-E", "1 left to decide."},  // reopens (D,E)
        {"buttonPriorPair", "B-C", "2 left to decide."},  // unskips (B,C)
        {"buttonPriorPair", "A-B", "4 left to decide."},  // (A,C) drops the decision on A, so (A,B) is back
        {"buttonPriorPair", "A-B", "4 left to decide."},  // at the first pair: a beep
    };
    for (const Step &step : steps) {
        click(step.button);
        if (step.shown)
            EXPECT_EQ(pairOnShow(), QString::fromLatin1(step.shown)) << step.button;
        else
            EXPECT_EQ(text("textBookmark1"), QString());
        EXPECT_EQ(countdown(), QString::fromLatin1(step.countdown)) << step.button;
    }
    EXPECT_EQ(m_alerts.beeps(), 2); // the end of the pairs, then the first pair
    EXPECT_TRUE(dupes->lameDuckBookmarks().empty());
}

TEST_F(DuplicatesWindow, CancelAndTheCloseBoxForgetDecisionsButKeepSkips)
{
    const QByteArray file = bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("C", kV), leaf("D", kV)})});
    openOn(file);
    click("buttonNextPair"); // (A,B) skipped
    click("buttonDelete1");  // C
    click("buttonCancel");
    EXPECT_FALSE(dupesController->isVisible());
    EXPECT_TRUE(resultsVisible());
    EXPECT_TRUE(dupes->lameDuckBookmarks().empty());

    reopenFromResults();
    EXPECT_EQ(pairOnShow(), QStringLiteral("C-D")); // the decision is gone, the skip stays
    EXPECT_EQ(countdown(), QStringLiteral("1 left to decide."));
    click("buttonStartOver");
    EXPECT_EQ(pairOnShow(), QStringLiteral("A-B"));
    EXPECT_EQ(countdown(), QStringLiteral("2 left to decide."));

    click("buttonDelete2"); // B
    dupesController->window()->close(); // the close box
    EXPECT_TRUE(resultsVisible());
    reopenFromResults();
    EXPECT_EQ(pairOnShow(), QStringLiteral("A-B"));
    EXPECT_EQ(test::readFile(gBookmarksFilePath), file);
}

class DeleteAllAnswered : public DuplicatesWindow, public ::testing::WithParamInterface<int>
{
};

TEST_P(DeleteAllAnswered, AsksFirstThenKeepsTheShallowestCopyOfEachAddress)
{
    // U: A 4 names deep, B 2, C 3; V: two copies as deep as each other.
    openOn(bookmarksFile(
        {folder("BookmarksBar", {folder("News", {folder("Deep", {leaf("A", kU)})}), leaf("B", kU), leaf("D", kV), leaf("E", kV)}),
         folder("BookmarksMenu", {folder("Daily", {leaf("C", kU)})})}));
    const bool proceed = GetParam() == 1;
    const QString shown = pairOnShow();
    m_alerts.answerNext(GetParam());
    click("buttonDeleteAll");
    ASSERT_EQ(m_alerts.asked().size(), 1);
    const test::ScriptedAlerts::Alert alert = m_alerts.asked().constFirst();
    EXPECT_EQ(alert.kind, AlertPresenter::Kind::Informational);
    EXPECT_EQ(alert.title, localizedString("Warning"));
    // It says how many bookmarks go (A, C and E), and Return answers Cancel.
    EXPECT_EQ(alert.message, localizedString("Delete All Warning") + QStringLiteral("\n\n3 bookmarks will be deleted."));
    EXPECT_EQ(alert.defaultButton, localizedString("Proceed"));
    EXPECT_EQ(alert.alternateButton, localizedString("Cancel"));
    EXPECT_EQ(alert.returnAnswer, 0);
    EXPECT_EQ(alert.unattendedAnswer, 0);
    if (proceed) {
        EXPECT_EQ(titlesOnDisk(), (QStringList{QStringLiteral("B"), QStringLiteral("D")}));
        EXPECT_FALSE(dupesController->isVisible());
        EXPECT_TRUE(resultsVisible());
        EXPECT_EQ(dupes->nDupedBookmarkPairs(), 0);
    } else {
        EXPECT_EQ(titlesOnDisk(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"),
                                               QStringLiteral("E"), QStringLiteral("C")}));
        EXPECT_TRUE(dupesController->isVisible());
        EXPECT_EQ(pairOnShow(), shown);
        EXPECT_EQ(countdown(), QStringLiteral("4 left to decide."));
        EXPECT_TRUE(dupes->lameDuckBookmarks().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ProceedOrCancel, DeleteAllAnswered, ::testing::Values(1, 0));

class SaveOfAFile : public DuplicatesWindow, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SaveOfAFile, MarksTheTitleOnDiskAndKeepsASortedFileSorted)
{
    const bool sortedBefore = GetParam();
    // Written a while ago, so that the save moves the file's time to another second.
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("First", kU), leaf("Second", kU)})}), true);
    if (sortedBefore)
        m_app->updateSortTimeToMatchLastWrite();
    else
        m_prefs->store().remove(keyBookmarksPriorFileStamp); // no sorted version known
    ASSERT_EQ(m_app->bookmarksAreSorted(), sortedBefore);

    click("buttonMarkAllowed2");
    click("buttonSave");
    EXPECT_TRUE(test::readFile(gBookmarksFilePath).contains("<string>Second (+)</string>"));
    EXPECT_EQ(titlesOnDisk(), (QStringList{QStringLiteral("First"), QStringLiteral("Second (+)")}));
    EXPECT_EQ(m_app->bookmarksAreSorted(), sortedBefore);
    EXPECT_TRUE(resultsVisible());
    EXPECT_EQ(dupes->nDupedBookmarkPairs(), 0); // a title ending in "(+)" no longer pairs
}

INSTANTIATE_TEST_SUITE_P(SortedOrNot, SaveOfAFile, ::testing::Bool());

class Countdown : public DuplicatesWindow, public ::testing::WithParamInterface<int>
{
};

// Copies of one address make k·(k−1)/2 pairs: 2 copies one pair; 3, 2 and 2 copies five.
TEST_P(Countdown, CountsThePairsStillToDecide)
{
    const QByteArray twoCopies = bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU)})});
    const QByteArray fivePairs = bookmarksFile({folder(
        "BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("C", kU), leaf("D", kV), leaf("E", kV), leaf("F", kW), leaf("G", kW)})});
    openOn(GetParam() == 1 ? twoCopies : fivePairs);
    EXPECT_EQ(countdown(), QStringLiteral("%1 left to decide.").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(OneAndFive, Countdown, ::testing::Values(1, 5));

TEST_F(DuplicatesWindow, CommandKeySwitchesEveryTitleAtOnce)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU)})}));
    struct Titles
    {
        const char *button;
        const char *up;
        const char *down;
    };
    const Titles table[] = {
        {"buttonDelete1", "Delete It", "Delete It Ctrl+1"},
        {"buttonDelete2", "Delete It", "Delete It Ctrl+2"},
        {"buttonMarkAllowed1", "Mark It \"Allowed\"", "Mark It \"Allowed\" Ctrl+Alt+1"},
        {"buttonMarkAllowed2", "Mark It \"Allowed\"", "Mark It \"Allowed\" Ctrl+Alt+2"},
        {"buttonHelp", "Help", "Help Ctrl+L"},
        {"buttonCancel", "Cancel", "Cancel"},
        {"buttonStartOver", "Start Over", "Start Over Ctrl+Z"},
        {"buttonPriorPair", "Prior Pair", "Prior Pair Ctrl+↑"},
        {"buttonNextPair", "Next Pair", "Next Pair Ctrl+↓"},
        {"buttonDeleteAll", "Delete All", "Delete All Ctrl+Del"},
        {"buttonSave", "Save", "Save"},
    };
    QWidget *window = dupesController->window();
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    for (const Titles &t : table)
        EXPECT_EQ(outlet(t.button)->text(), QString::fromUtf8(t.down));
    QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    for (const Titles &t : table)
        EXPECT_EQ(outlet(t.button)->text(), QString::fromUtf8(t.up));
}

TEST_F(DuplicatesWindow, KeysTheTitlesNameClickTheirButtons)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("C", kU)})}));
    struct Key
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *button;
    };
    const Key keys[] = {
        {Qt::Key_Down, Qt::ControlModifier, "buttonNextPair"},
        {Qt::Key_Up, Qt::ControlModifier, "buttonPriorPair"},
        {Qt::Key_1, Qt::ControlModifier, "buttonDelete1"},
        {Qt::Key_Z, Qt::ControlModifier, "buttonStartOver"},
        {Qt::Key_2, Qt::ControlModifier, "buttonDelete2"},
        {Qt::Key_Z, Qt::ControlModifier, "buttonStartOver"},
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, "buttonMarkAllowed1"},
        {Qt::Key_Z, Qt::ControlModifier, "buttonStartOver"},
        {Qt::Key_2, Qt::ControlModifier | Qt::AltModifier, "buttonMarkAllowed2"},
        {Qt::Key_L, Qt::ControlModifier, "buttonHelp"},
        {Qt::Key_Backspace, Qt::ControlModifier, "buttonDeleteAll"}, // declined below
        {Qt::Key_Delete, Qt::ControlModifier, "buttonDeleteAll"},
    };
    for (const int answer : {1, 1, 1, 0, 0}) // three Start Overs after a decision, two Delete Alls
        m_alerts.answerNext(answer);
    QWidget *window = dupesController->window();
    for (const Key &k : keys) {
        QSignalSpy clicked(outlet(k.button), &QAbstractButton::clicked);
        QTest::keyClick(window, k.key, k.modifiers);
        EXPECT_EQ(clicked.count(), 1) << k.button;
    }
    EXPECT_EQ(helpController->currentPage(), QStringLiteral("FixingDuplicates.html"));
    const QString startOver = localizedString("Start Over?");
    EXPECT_EQ(m_alerts.titles(),
              (QStringList{startOver, startOver, startOver, localizedString("Warning"), localizedString("Warning")}));
}

TEST_F(DuplicatesWindow, LongPathsAndAddressesScrollShortOnesFillTheField)
{
    const QByteArray longName(300, 'n');
    const QByteArray longUrl = "https://example.com/" + QByteArray(400, 'p');
    QByteArray deep = leaf("Deep", longUrl);
    for (int level = 0; level < 30; ++level)
        deep = folder("Level " + QByteArray::number(level), {deep});
    openOn(bookmarksFile({folder("BookmarksBar", {folder(longName, {leaf("Wide", longUrl)}), deep}),
                          folder("BookmarksMenu", {leaf("Short", "https://example.com/"), leaf("Short2", "https://example.com/")})}));
    QApplication::processEvents();
    struct Field
    {
        const char *field;
        const char *scroll;
        bool wider;
        bool taller;
    };
    const Field first[] = {{"textURL", "scrollURL", true, false},
                           {"textBookmark1", "scrollBookmark1", true, false},  // the long folder name
                           {"textBookmark2", "scrollBookmark2", true, true}}; // thirty levels
    const Field second[] = {{"textURL", "scrollURL", false, false},
                            {"textBookmark1", "scrollBookmark1", false, false},
                            {"textBookmark2", "scrollBookmark2", false, false}};
    const auto check = [this](const Field &f) {
        QLabel *field = outlet<QLabel>(f.field);
        QScrollArea *scroll = outlet<QScrollArea>(f.scroll);
        const QSize visible = scroll->viewport()->size();
        EXPECT_GE(field->width(), visible.width()) << f.field;
        EXPECT_GE(field->height(), visible.height()) << f.field;
        EXPECT_EQ(field->width() > visible.width(), f.wider) << f.field;
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, f.wider) << f.field;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, f.taller) << f.field;
    };
    ASSERT_EQ(pairOnShow(), QStringLiteral("Wide-Deep"));
    for (const Field &f : first)
        check(f);
    click("buttonDelete1");
    QApplication::processEvents();
    ASSERT_EQ(pairOnShow(), QStringLiteral("Short-Short2"));
    for (const Field &f : second)
        check(f);
}

// The browser rewrites the file while the window is open: the save asks before writing, and
// when the user keeps the browser's file the decisions are dropped with the old tree.
TEST_F(DuplicatesWindow, DeclinedWriteReadsTheBrowsersFileAndShowsItsResults)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU)})}));
    const QByteArray browser = bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("New", kV)})});
    test::writeFile(gBookmarksFilePath, browser);
    click("buttonDelete1");
    m_alerts.answerNext(0); // Cancel: keep the browser's file
    click("buttonSave");
    EXPECT_EQ(m_alerts.titles(), QStringList{localizedString("Bookmarks File Conflict!")});
    EXPECT_EQ(test::readFile(gBookmarksFilePath), browser);
    EXPECT_FALSE(dupesController->isVisible());
    EXPECT_TRUE(resultsVisible());
    EXPECT_TRUE(dupes->bookmarksAreAnalyzed());
    EXPECT_EQ(dupes->nBookmarks(), 3);
    EXPECT_EQ(dupes->nDupedBookmarkPairs(), 1);
}

// The browser leaves a broken file: the save ends in the results window, which tells why. Once
// the file is whole again, a second save (the decisions still listed, the tree already changed)
// reads it and goes on.
TEST_F(DuplicatesWindow, SaveThatCannotReadTheFileBackEndsAndASecondSaveGoesOn)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("C", kV), leaf("D", kV)})}));
    const QByteArray whole = test::readFile(gBookmarksFilePath);
    test::writeFile(gBookmarksFilePath, whole.left(whole.size() / 2));
    click("buttonDelete1");      // A
    click("buttonMarkAllowed2"); // D
    m_alerts.answerNext(0);      // the conflict: Cancel
    m_alerts.answerNext(1);      // the unreadable file: Cancel (Retry is the alternate)
    click("buttonSave");
    EXPECT_EQ(m_alerts.titles(), (QStringList{localizedString("Bookmarks File Conflict!"), localizedString("Big Problem!")}));
    EXPECT_FALSE(dupesController->isVisible());
    EXPECT_TRUE(resultsVisible());
    // The decisions were carried out on the tree in memory. That tree stays alive until the
    // application next analyses (the file store keeps replaced trees until then).
    const XmlTree *decided = dupes->root().tree();
    EXPECT_EQ(decided->toXml().count("(+)"), 1);
    EXPECT_FALSE(decided->toXml().contains("<string>A</string>"));

    test::writeFile(gBookmarksFilePath, whole);
    dupesController->showFirstActiveDupe();
    m_alerts.answerNext(0); // no tree to write: keep the file
    // The second save's disposal must leave the decided tree as it was: look at it when the file
    // is read back, before the new analysis lets the old tree go.
    class Watch final : public ProgressReporter
    {
    public:
        explicit Watch(const XmlTree *tree) : m_tree(tree) {}
        void startAndShowLocalizedString(const QString &key) override
        {
            if (key == u"reading..." && marks < 0)
                marks = static_cast<int>(m_tree->toXml().count("(+)"));
            progressController->startAndShowLocalizedString(key);
        }
        int calcQuantaSetDeterminateWithLimit(int n) override { return progressController->calcQuantaSetDeterminateWithLimit(n); }
        void increment() override { progressController->increment(); }
        void incrementAndAdjustLimitTo(int m) override { progressController->incrementAndAdjustLimitTo(m); }
        void stop() override { progressController->stop(); }
        int marks = -1;

    private:
        const XmlTree *m_tree;
    } watch(decided);
    attachProgress(&watch);
    click("buttonSave");
    attachProgress(progressController);
    EXPECT_EQ(watch.marks, 1); // not marked twice
    EXPECT_EQ(m_alerts.titles().size(), 3);
    EXPECT_EQ(test::readFile(gBookmarksFilePath), whole);
    EXPECT_TRUE(resultsVisible());
    EXPECT_EQ(dupes->nBookmarks(), 4);
    EXPECT_EQ(dupes->nDupedBookmarkPairs(), 2);
}

// Counts are written with the locale's digit groups.
TEST_F(DuplicatesWindow, CountsUseTheLocalesDigitGroups)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QByteArray items;
    for (int k = 0; k < 46; ++k) // 46 copies: 1,035 pairs
        items += leaf("Copy" + QByteArray::number(k), kU);
    openOn(bookmarksFile({"<dict><key>Children</key><array>" + items
                          + "</array><key>Title</key><string>BookmarksBar</string></dict>"}));
    EXPECT_EQ(countdown(), QStringLiteral("1,035 left to decide."));
    click("buttonDelete1"); // Copy0: its 45 pairs are decided
    EXPECT_EQ(countdown(), QStringLiteral("990 left to decide."));
    QLocale::setDefault(before);
}

TEST_F(DuplicatesWindow, OnlySkippedPairsLeftIsNotNoneLeftToDecide)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU)})}));
    click("buttonNextPair");
    EXPECT_EQ(countdown(), QStringLiteral("1 skipped, none left to decide. Start Over shows them again."));
    EXPECT_EQ(text("textURL"), QString());
    EXPECT_TRUE(outlet<QLabel>("textEndOfPairs")->isVisible());
    click("buttonStartOver"); // no decision to forget: no question
    EXPECT_TRUE(m_alerts.asked().isEmpty());
    EXPECT_EQ(countdown(), QStringLiteral("1 left to decide."));
}

TEST_F(DuplicatesWindow, StartOverAsksBeforeForgettingDecisions)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("C", kV), leaf("D", kV)})}));
    click("buttonDelete1"); // A
    m_alerts.answerNext(0);
    click("buttonStartOver");
    ASSERT_EQ(m_alerts.asked().size(), 1);
    EXPECT_EQ(m_alerts.asked().constFirst().title, localizedString("Start Over?"));
    EXPECT_EQ(m_alerts.asked().constFirst().returnAnswer, 0);
    EXPECT_EQ(m_alerts.asked().constFirst().unattendedAnswer, 0);
    EXPECT_EQ(dupes->lameDuckBookmarks().size(), 1u); // Cancel kept it
    EXPECT_EQ(pairOnShow(), QStringLiteral("C-D"));
    m_alerts.answerNext(1);
    click("buttonStartOver");
    EXPECT_TRUE(dupes->lameDuckBookmarks().empty());
    EXPECT_EQ(pairOnShow(), QStringLiteral("A-B"));
}

TEST_F(DuplicatesWindow, EscapeClosesLikeCancel)
{
    const QByteArray file = bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU)})});
    openOn(file);
    click("buttonDelete1");
    QTest::keyClick(dupesController->window(), Qt::Key_Escape);
    EXPECT_FALSE(dupesController->isVisible());
    EXPECT_TRUE(resultsVisible());
    EXPECT_TRUE(dupes->lameDuckBookmarks().empty());
    EXPECT_EQ(test::readFile(gBookmarksFilePath), file);
}

// The choice beside Delete All decides which copy stays, and is remembered.
TEST_F(DuplicatesWindow, DeleteAllKeepsTheCopyTheChoiceBesideItNames)
{
    // "Deep" comes first in the file but is the deepest copy.
    openOn(bookmarksFile({folder("BookmarksMenu", {folder("F", {leaf("Deep", kU)})}),
                          folder("BookmarksBar", {leaf("Bar", kU)}), folder("Other", {leaf("Flat", kU)})}));
    auto *keep = outlet<QComboBox>("popupDupesKeep");
    ASSERT_EQ(keep->count(), 3);
    EXPECT_EQ(keep->currentIndex(), 0);
    keep->setCurrentIndex(2);
    Q_EMIT keep->activated(2);
    EXPECT_EQ(gDupesKeep, kDupesKeepFirstInFile);
    int stored = -1;
    EXPECT_TRUE(m_prefs->getIntegerPref(stored, m_prefs->keyDupesKeep));
    EXPECT_EQ(stored, kDupesKeepFirstInFile);
    m_alerts.answerNext(1);
    click("buttonDeleteAll");
    EXPECT_EQ(titlesOnDisk(), QStringList{QStringLiteral("Deep")});
}

TEST_F(DuplicatesWindow, DeleteCopiesInTheSameFolderCountsAsksAndLeavesTheRest)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("A", kU), leaf("B", kU), leaf("C", kV)}),
                          folder("BookmarksMenu", {leaf("D", kU), leaf("E", kV)})}));
    m_alerts.answerNext(0);
    click("buttonDeleteSameFolder");
    ASSERT_EQ(m_alerts.asked().size(), 1);
    EXPECT_TRUE(m_alerts.asked().constFirst().message.endsWith(QStringLiteral("1 bookmark will be deleted when you save.")));
    EXPECT_EQ(m_alerts.asked().constFirst().returnAnswer, 0);
    EXPECT_TRUE(dupes->lameDuckBookmarks().empty());

    m_alerts.answerNext(1);
    click("buttonDeleteSameFolder"); // B, the later copy of (A, B)
    EXPECT_TRUE(dupesController->isVisible());
    EXPECT_EQ(text("textSaveSummary"), QStringLiteral("Save will delete 1 bookmark and mark 0 allowed."));
    EXPECT_EQ(pairOnShow(), QStringLiteral("A-D"));
    EXPECT_EQ(countdown(), QStringLiteral("2 left to decide."));
    m_alerts.answerNext(1);
    click("buttonDeleteSameFolder"); // nothing left in one folder: told so
    EXPECT_EQ(m_alerts.titles().constLast(), localizedString("Delete Copies in the Same Folder"));
    EXPECT_EQ(m_alerts.asked().constLast().alternateButton, QString());
    click("buttonSave");
    EXPECT_EQ(titlesOnDisk(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
}

TEST_F(DuplicatesWindow, SimilarAddressesShowBothWithTheirDifferencesMarked)
{
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("Tracked", "http://www.example.com/a?utm_source=news"),
                                                  leaf("Clean", "https://example.com/a")})}),
           false, [](PrefsController &prefs) { prefs.setBooleanPref(prefs.keyDupesMatchSimilar, true); });
    ASSERT_EQ(pairOnShow(), QStringLiteral("Tracked-Clean"));
    QLabel *address = outlet<QLabel>("textURL");
    EXPECT_EQ(address->textFormat(), Qt::RichText);
    const QString mark = QStringLiteral("<span style=\"background-color:#ffe08a; font-weight:bold\">");
    EXPECT_TRUE(address->text().contains(mark + QStringLiteral("http</span>://") + mark + QStringLiteral("www.</span>example.com/a")
                                         + mark + QStringLiteral("?utm_source=news</span>")))
        << address->text().toStdString();
    EXPECT_TRUE(address->text().contains(mark + QStringLiteral("https</span>://example.com/a</span>")))
        << address->text().toStdString();
    // Both lines can be seen.
    EXPECT_GE(outlet<QScrollArea>("scrollURL")->viewport()->height(), 2 * address->fontMetrics().lineSpacing());
}

// A copy with an empty title is marked " (+)"; one with no title at all cannot be, and the window
// says so rather than pretend.
TEST_F(DuplicatesWindow, MarkAllowedGivesAnEmptyTitleItsMarkAndSaysWhenThereIsNoTitle)
{
    const QByteArray untitled = "<dict><key>URLString</key><string>" + kV
                                + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>";
    openOn(bookmarksFile({folder("BookmarksBar", {leaf("Named", kU), leaf("", kU), leaf("Other", kV), untitled})}));
    click("buttonMarkAllowed2"); // the empty title
    EXPECT_EQ(pairOnShow(), QStringLiteral("Other-")); // the untitled copy: an empty title line
    m_alerts.answerNext(1);
    click("buttonMarkAllowed2");
    ASSERT_EQ(m_alerts.asked().size(), 1);
    EXPECT_EQ(m_alerts.titles().constFirst(), localizedString("Cannot Mark It \"Allowed\""));
    EXPECT_EQ(dupes->lameDuckBookmarks().size(), 1u);
    click("buttonSave");
    EXPECT_TRUE(test::readFile(gBookmarksFilePath).contains("<string> (+)</string>"));
    EXPECT_EQ(dupes->nDupedBookmarkPairs(), 1); // the untitled pair is still there to decide
}
