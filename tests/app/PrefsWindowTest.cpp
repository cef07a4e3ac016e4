// The preferences window of the running application, driven through its controls and keys.
#include "AppFixture.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Help.h"
#include "platform/Strings.h"
#include "prefs/IgnoredPrefixesTable.h"
#include "ui/HelpController.h"
#include "ui/PrefsWindowController.h"
#include "ui/WBStepper.h"
#include "ui/WBTimeControl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tidybook;

namespace {

// An ordinary start (no sort on launch, no schedule) and then the Preferences command.
class PrefsWindow : public test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        setUrlOpener([this](const QUrl &url) {
            m_opened << url.fileName();
            return true;
        });
        storePreferences(gCFBundleShortVersionString, false);
        m_prefs->setBooleanPref(m_prefs->keySortOnLaunch, false);
        m_prefs->synchronize();
        launchAt(QTime(10, 0));
        setClockForTesting(QDateTime());
        open();
    }

    void TearDown() override
    {
        setUrlOpener(nullptr);
        AppFixture::TearDown();
    }

    void open()
    {
        m_app->goToEditPrefs();
        ASSERT_TRUE(prefsWindowController->isVisible());
        QApplication::setActiveWindow(window());
    }

    QWidget *window() const { return prefsWindowController->window(); }

    template <typename T = QPushButton>
    T *outlet(const char *name) const
    {
        T *found = window()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QButtonGroup *group(const char *name) const { return outlet<QButtonGroup>(name); }
    QCheckBox *checkbox(const char *name) const { return outlet<QCheckBox>(name); }
    QTableView *table() const { return outlet<QTableView>("ignoredPrefixesTableView"); }
    WBTimeControl *timeControl() const { return outlet<WBTimeControl>("autoSortTimeControl"); }

    // A click on the radio button with the tag (its group's id).
    void choose(const char *groupName, int tag) { group(groupName)->button(tag)->click(); }
    // Whether every radio button of the group is enabled (or every one disabled).
    static bool allEnabled(const QButtonGroup *g, bool enabled)
    {
        for (const QAbstractButton *b : g->buttons())
            if (b->isEnabled() != enabled)
                return false;
        return true;
    }

    // The table's rows, each phrase followed by "+" when its check box (a blank after it) is on.
    QStringList phrases() const
    {
        QStringList list;
        for (const IgnoredPrefixRow &row : m_prefs->ignoredPrefixesAsViewed())
            list << row.phrase + (row.trailingSpace ? QStringLiteral("+") : QString());
        return list;
    }
    // Types into the phrase cell of a row as the user does, ending with Return.
    void typePhrase(int row, const QString &text, bool pressReturn = true)
    {
        const QModelIndex cell = table()->model()->index(row, IgnoredPrefixesTable::kPhraseColumn);
        table()->setCurrentIndex(cell);
        table()->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(table()->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        if (pressReturn) {
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
        }
    }
    // The table takes an edit in a queued call after Return, and a cleared phrase's row goes in
    // a second one, once the editor has closed.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void clickCheckBoxOfRow(int row)
    {
        const QModelIndex cell = table()->model()->index(row, IgnoredPrefixesTable::kTrailingSpaceColumn);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(cell).center());
    }

    // What the store holds now, read afresh from its file.
    QVariant stored(const QString &key) const
    {
        m_prefs->store().sync();
        return m_prefs->store().value(key);
    }

    QStringList m_opened;
};

} // namespace

TEST_F(PrefsWindow, OpeningShowsEverySettingInItsControl)
{
    prefsWindowController->close();
    gSortBy = kSortByDomainHostPath;
    gPutFoldersAtTop = true;
    gIgnoreDupesInDifferentCollections = true;
    gFilterIgnoredPrefixes = false;
    m_prefs->sortEverything = false;
    gSortCollectionsTop = false;
    gSortBookmarksMenu = false;
    m_prefs->barAll = false;
    gBookmarksBarMinLevel = 3;
    m_prefs->othersAll = false;
    gBookmarksOthersMinLevel = 2;
    gSortOnLaunch = false;
    gAlwaysAnalyzeAfterSort = false;
    gAutoSort = true;
    gAutoSortVerbosity = 8;
    gAutoSortHour = 6;
    gAutoSortMinute = 5;
    gIgnoredPrefixes = {QStringLiteral("Der "), QStringLiteral("a  "), QStringLiteral("Le")};
    resultsController->showResults();
    open();

    EXPECT_FALSE(resultsVisible());
    EXPECT_EQ(group("sortByRadioButtons")->checkedId(), kSortByDomainHostPath);
    EXPECT_EQ(group("subfoldersAtTopRadioButtons")->checkedId(), 1);
    EXPECT_TRUE(checkbox("checkboxIgnoreDupesInDifferentCollections")->isChecked());
    EXPECT_FALSE(checkbox("ignorePrefixesCheckbox")->isChecked());
    EXPECT_EQ(group("sortEverythingRadioButtons")->checkedId(), 0);
    EXPECT_FALSE(checkbox("sortCollectionsCheckbox")->isChecked());
    EXPECT_TRUE(checkbox("sortBarCheckbox")->isChecked());
    EXPECT_FALSE(checkbox("sortMenuCheckbox")->isChecked());
    EXPECT_EQ(group("sortBarAllRadioButtons")->checkedId(), 0);
    EXPECT_EQ(group("sortMenuAllRadioButtons")->checkedId(), 1);
    EXPECT_EQ(group("sortOthersAllRadioButtons")->checkedId(), 0);
    EXPECT_EQ(outlet<QSpinBox>("barMinField")->value(), 3);
    EXPECT_EQ(outlet<QLabel>("barMinField2")->text(), QStringLiteral("3"));
    EXPECT_EQ(outlet<QSpinBox>("othersMinField")->value(), 2);
    EXPECT_EQ(outlet<QLabel>("othersMinField2")->text(), QStringLiteral("2"));
    EXPECT_FALSE(checkbox("sortOnLaunchCheckbox")->isChecked());
    EXPECT_FALSE(checkbox("analyzeCheckbox")->isChecked());
    EXPECT_TRUE(checkbox("autoSortCheckbox")->isChecked());
    EXPECT_EQ(group("autoSortVerbosityRadioButtons")->checkedId(), 8);
    EXPECT_EQ(timeControl()->fieldText(0), QStringLiteral("06"));
    EXPECT_EQ(timeControl()->fieldText(1), QStringLiteral("05"));
    // Each entry's one trailing blank is the check box; a second blank stays in the phrase.
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral("Der+"), QStringLiteral("a +"), QStringLiteral("Le")}));
    EXPECT_EQ(table()->model()->headerData(1, Qt::Horizontal).toString(), localizedString("trailingSpace"));

    // A stored verbosity between the choices shows the choice that behaves like it.
    const int verbosities[][2] = {{0, 2}, {2, 2}, {3, 2}, {4, 5}, {5, 5}, {7, 5}, {8, 8}, {9, 8}};
    for (const auto &[verbosity, shown] : verbosities) {
        gAutoSortVerbosity = verbosity;
        prefsWindowController->updateWindow();
        EXPECT_EQ(group("autoSortVerbosityRadioButtons")->checkedId(), shown) << verbosity;
    }
}

TEST_F(PrefsWindow, SortingByAddressOrDomainPutsFoldersFirstAndIgnoresNoWords)
{
    for (const int sortBy : {int(kSortByURL), int(kSortByDomainHostPath)}) {
        choose("sortByRadioButtons", kSortByTitle);
        choose("subfoldersAtTopRadioButtons", 0);
        if (!checkbox("ignorePrefixesCheckbox")->isChecked())
            checkbox("ignorePrefixesCheckbox")->click();
        ASSERT_TRUE(gFilterIgnoredPrefixes && !gPutFoldersAtTop);
        typePhrase(0, QStringLiteral("Die")); // an unsaved edit

        choose("sortByRadioButtons", sortBy);
        EXPECT_EQ(gSortBy, sortBy);
        EXPECT_TRUE(gPutFoldersAtTop);
        EXPECT_FALSE(gFilterIgnoredPrefixes);
        EXPECT_EQ(group("subfoldersAtTopRadioButtons")->checkedId(), 1);
        EXPECT_TRUE(allEnabled(group("subfoldersAtTopRadioButtons"), false));
        EXPECT_FALSE(outlet<QLabel>("textWithinEachFolderSortMixedOrSep")->isEnabled());
        EXPECT_FALSE(checkbox("ignorePrefixesCheckbox")->isChecked());
        EXPECT_FALSE(checkbox("ignorePrefixesCheckbox")->isEnabled());
        // The table's edit is the user's: no other control undoes it. The table stays usable.
        EXPECT_EQ(phrases().first(), QStringLiteral("Die+"));
        EXPECT_TRUE(table()->isEnabled());
    }
    // Back to titles: the choices are the user's again, as they were before the rule forced them.
    choose("sortByRadioButtons", kSortByTitle);
    EXPECT_TRUE(allEnabled(group("subfoldersAtTopRadioButtons"), true));
    EXPECT_EQ(group("subfoldersAtTopRadioButtons")->checkedId(), 0);
    EXPECT_FALSE(gPutFoldersAtTop);
    EXPECT_TRUE(checkbox("ignorePrefixesCheckbox")->isEnabled());
    EXPECT_TRUE(checkbox("ignorePrefixesCheckbox")->isChecked());
    EXPECT_TRUE(gFilterIgnoredPrefixes);
}

// The steps: add, rename and delete phrases, then click another control; the table
// keeps every edit, and Save stores them.
TEST_F(PrefsWindow, PhraseEditsSurviveEveryOtherControlAndAreSaved)
{
    ASSERT_EQ(phrases(), (QStringList{QStringLiteral("The+"), QStringLiteral("A+"), QStringLiteral("An+")}));
    outlet("buttonAddNew")->click();
    typePhrase(3, QStringLiteral("Le"));
    typePhrase(1, QStringLiteral("Das"));
    table()->selectRow(2);
    outlet("buttonDeleteSelected")->click();
    const QStringList edited{QStringLiteral("The+"), QStringLiteral("Das+"), QStringLiteral("Le+")};
    ASSERT_EQ(phrases(), edited);
    const std::function<void()> others[] = {
        [this] { choose("sortByRadioButtons", kSortByURL); },
        [this] { choose("sortByRadioButtons", kSortByTitle); },
        [this] { choose("sortEverythingRadioButtons", 0); },
        [this] { checkbox("autoSortCheckbox")->click(); },
        [this] { checkbox("ignorePrefixesCheckbox")->click(); },
    };
    for (const auto &click : others) {
        click();
        EXPECT_EQ(phrases(), edited);
    }
    outlet("buttonSave")->click();
    EXPECT_EQ(stored(m_prefs->keyIgnoredPrefixes).toStringList(),
              (QStringList{QStringLiteral("The "), QStringLiteral("Das "), QStringLiteral("Le ")}));
}

TEST_F(PrefsWindow, NumbersAndLettersAreChosenBesideTheSortCriterionWithTheirHelpAndSaved)
{
    QCheckBox *numbers = checkbox("sortNumbersByValueCheckbox");
    QCheckBox *language = checkbox("sortByLanguageCheckbox");
    // In the How tab's slot beside the sort criterion, with a help text of their own.
    const auto *how = outlet<QWidget>("howTab")->findChild<QGridLayout *>(QStringLiteral("howLayout"));
    ASSERT_NE(how, nullptr);
    const QLayout *slot = how->itemAtPosition(6, 1)->layout();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->objectName(), QStringLiteral("howCompareLayout"));
    EXPECT_GE(slot->indexOf(numbers), 0);
    EXPECT_GE(slot->indexOf(language), 0);
    for (QCheckBox *box : {numbers, language}) {
        EXPECT_TRUE(box->toolTip().contains(QStringLiteral("Otherwise"))) << box->toolTip().toStdString();
        EXPECT_TRUE(box->isEnabled());
    }
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_FALSE(language->isChecked());

    // A click acts at once; every sort criterion leaves them to the user.
    language->click();
    EXPECT_TRUE(gSortByLanguage);
    numbers->click();
    EXPECT_TRUE(gSortNumbersByValue);
    choose("sortByRadioButtons", kSortByDomainHostPath);
    EXPECT_TRUE(numbers->isChecked() && numbers->isEnabled());
    EXPECT_TRUE(language->isChecked() && language->isEnabled());
    numbers->click();
    EXPECT_FALSE(gSortNumbersByValue);

    outlet("buttonSave")->click();
    EXPECT_FALSE(stored(m_prefs->keySortNumbersByValue).toBool());
    EXPECT_TRUE(stored(m_prefs->keySortByLanguage).toBool());
    EXPECT_TRUE(m_prefs->prefsChangedAfterLastSort()); // the next sort sorts

    // The window shows what the settings hold when it opens.
    gSortNumbersByValue = true;
    gSortByLanguage = false;
    open();
    EXPECT_TRUE(numbers->isChecked());
    EXPECT_FALSE(language->isChecked());
}

TEST_F(PrefsWindow, SortingEverythingSetsAndLocksEveryCollectionChoice)
{
    const char *const collections[] = {"sortCollectionsCheckbox", "sortBarCheckbox", "sortMenuCheckbox",
                                       "sortOthersCheckbox"};
    const char *const allGroups[] = {"sortBarAllRadioButtons", "sortMenuAllRadioButtons", "sortOthersAllRadioButtons"};
    const char *const fields[] = {"barMinField", "menuMinField", "othersMinField"};
    const char *const mirrors[] = {"barMinField2", "menuMinField2", "othersMinField2"};
    choose("sortEverythingRadioButtons", 0);
    for (const char *name : collections) {
        EXPECT_TRUE(checkbox(name)->isEnabled()) << name;
        checkbox(name)->click();
    }
    choose("sortBarAllRadioButtons", 0);
    ASSERT_FALSE(gSortCollectionsTop || gSortBookmarksBar || gSortBookmarksMenu || gSortBookmarksOthers);

    choose("sortEverythingRadioButtons", 1);
    EXPECT_TRUE(m_prefs->sortEverything);
    EXPECT_TRUE(gSortCollectionsTop && gSortBookmarksBar && gSortBookmarksMenu && gSortBookmarksOthers);
    for (const char *name : collections) {
        EXPECT_TRUE(checkbox(name)->isChecked()) << name;
        EXPECT_FALSE(checkbox(name)->isEnabled()) << name;
    }
    for (const char *name : allGroups) {
        EXPECT_EQ(group(name)->checkedId(), 1) << name;
        EXPECT_TRUE(allEnabled(group(name), false)) << name;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(outlet<QSpinBox>(fields[i])->isEnabled());
        EXPECT_FALSE(outlet<QLabel>(mirrors[i])->isEnabled());
    }
    EXPECT_FALSE(outlet<QLabel>("textAtTheTopLevel")->isEnabled());
    EXPECT_FALSE(outlet<QLabel>("textDownInsideMyCollections")->isEnabled());
    EXPECT_TRUE(allEnabled(group("sortEverythingRadioButtons"), true));

    // Back to the choices per collection: the user's own choices come back.
    choose("sortEverythingRadioButtons", 0);
    for (const char *name : collections)
        EXPECT_TRUE(checkbox(name)->isEnabled() && !checkbox(name)->isChecked()) << name;
    EXPECT_FALSE(gSortCollectionsTop || gSortBookmarksBar || gSortBookmarksMenu || gSortBookmarksOthers);
    EXPECT_TRUE(allEnabled(group("sortBarAllRadioButtons"), false)); // the bar is not sorted
}

// Unchecking a collection locks its level choice at once; the choice itself changes only when
// the consistency rules next run (the bar and menu go back to all levels, the others do not).
TEST_F(PrefsWindow, UncheckingACollectionLocksItsLevelsAndTheRulesResetThemLater)
{
    struct Case
    {
        const char *checkbox;
        const char *allGroup;
        const char *field;
        int allAfterRules;
        const int *level;
    };
    const Case cases[] = {
        {"sortBarCheckbox", "sortBarAllRadioButtons", "barMinField", 1, &gBookmarksBarMinLevel},
        {"sortMenuCheckbox", "sortMenuAllRadioButtons", "menuMinField", 1, &gBookmarksMenuMinLevel},
        {"sortOthersCheckbox", "sortOthersAllRadioButtons", "othersMinField", 0, &gBookmarksOthersMinLevel},
    };
    choose("sortEverythingRadioButtons", 0);
    for (const Case &c : cases) {
        choose(c.allGroup, 0);
        EXPECT_EQ(*c.level, 1) << c.field; // from a level starts at level 1
        auto *field = outlet<QSpinBox>(c.field);
        ASSERT_TRUE(field->isEnabled());
        field->setValue(3);
        ASSERT_EQ(*c.level, 3);

        checkbox(c.checkbox)->click();
        EXPECT_TRUE(allEnabled(group(c.allGroup), false)) << c.field;
        EXPECT_FALSE(field->isEnabled());
        EXPECT_EQ(group(c.allGroup)->checkedId(), 0) << c.field;

        choose("sortByRadioButtons", kSortByTitle); // any action that runs the rules
        EXPECT_EQ(group(c.allGroup)->checkedId(), c.allAfterRules) << c.field;
        EXPECT_EQ(*c.level, 1) << c.field;
        EXPECT_EQ(field->value(), 1);
    }
}

TEST_F(PrefsWindow, LevelFieldsTakeTheTypedNumberAndMirrorIt)
{
    choose("sortEverythingRadioButtons", 0);
    choose("sortMenuAllRadioButtons", 0);
    auto *field = outlet<QSpinBox>("menuMinField");
    auto *mirror = outlet<QLabel>("menuMinField2");
    struct Case
    {
        const char *typed;
        int level;
    };
    // Text without a number reads as 0; levels are not checked against a range here.
    const Case cases[] = {{"4", 4}, {"12", 12}, {"", 0}, {"x", 0}};
    for (const Case &c : cases) {
        const int before = gBookmarksMenuMinLevel;
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(gBookmarksMenuMinLevel, before) << "a level is taken when its typing ends";
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(gBookmarksMenuMinLevel, c.level) << c.typed;
        EXPECT_EQ(mirror->text(), QString::number(c.level)) << c.typed;
    }
    // The arrows count at once.
    field->stepBy(1);
    EXPECT_EQ(gBookmarksMenuMinLevel, 1);
    EXPECT_EQ(mirror->text(), QStringLiteral("1"));
}

// Cancel, the close box and Escape close the window and put every setting back as it was when
// the window opened (also in memory: the next sort uses them); nothing is stored. Where
// applications live in their windows, the results window comes back, rather than nothing at all.
TEST_F(PrefsWindow, ClosingWithoutSavePutsEverySettingBack)
{
    const std::function<void()> ways[] = {
        [this] { outlet("buttonCancel")->click(); },
        [this] { window()->close(); },
        [this] { QTest::keyClick(window(), Qt::Key_Escape); },
    };
    const std::optional<QByteArray> crontab = test::userCrontab();
    for (const auto &close : ways) {
        open();
        const PrefsController::SettingsSnapshot before = m_prefs->snapshotSettings();
        choose("sortByRadioButtons", kSortByURL);
        checkbox("autoSortCheckbox")->click();
        outlet("buttonAddNew")->click();
        ASSERT_TRUE(gAutoSort);
        close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(prefsWindowController->isVisible());
#ifdef Q_OS_MACOS
        EXPECT_FALSE(resultsVisible());
#else
        EXPECT_TRUE(resultsVisible());
#endif
        EXPECT_EQ(gSortBy, kSortByTitle);
        EXPECT_FALSE(gAutoSort);
        EXPECT_EQ(m_prefs->snapshotSettings().values, before.values); // the added phrase too
        open(); // and the window shows them
        EXPECT_EQ(group("sortByRadioButtons")->checkedId(), kSortByTitle);
        EXPECT_FALSE(checkbox("autoSortCheckbox")->isChecked());
        QTest::keyClick(window(), Qt::Key_Escape);
        EXPECT_EQ(stored(m_prefs->keySortBy).toInt(), kSortByTitle);
        EXPECT_EQ(test::userCrontab(), crontab);
        EXPECT_FALSE(m_prefs->prefsChangedAfterLastSort());
        ASSERT_TRUE(m_prefs->readEachPref());
        EXPECT_EQ(gSortBy, kSortByTitle);
        EXPECT_FALSE(gAutoSort);
    }
}

TEST_F(PrefsWindow, AutomaticSortAboveVerbosity3ForcesSortOnLaunchAndAnalysis)
{
    gAutoSortVerbosity = 4;
    gSortOnLaunch = true;
    prefsWindowController->updateWindow();
    checkbox("sortOnLaunchCheckbox")->click();
    checkbox("analyzeCheckbox")->click();
    ASSERT_FALSE(gSortOnLaunch || gAlwaysAnalyzeAfterSort);
    EXPECT_TRUE(allEnabled(group("autoSortVerbosityRadioButtons"), false));

    checkbox("autoSortCheckbox")->click();
    EXPECT_TRUE(gSortOnLaunch && gAlwaysAnalyzeAfterSort);
    for (const char *name : {"sortOnLaunchCheckbox", "analyzeCheckbox"}) {
        EXPECT_TRUE(checkbox(name)->isChecked()) << name;
        EXPECT_FALSE(checkbox(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(allEnabled(group("autoSortVerbosityRadioButtons"), true));
    EXPECT_EQ(gAutoSortVerbosity, 4); // shown as its nearest choice, kept until the user chooses

    // Working quietly needs no analysis: the user may turn it off again.
    choose("autoSortVerbosityRadioButtons", 2);
    EXPECT_EQ(gAutoSortVerbosity, 2);
    EXPECT_TRUE(checkbox("analyzeCheckbox")->isEnabled());
    EXPECT_FALSE(checkbox("sortOnLaunchCheckbox")->isEnabled());

    checkbox("autoSortCheckbox")->click();
    EXPECT_TRUE(checkbox("sortOnLaunchCheckbox")->isEnabled());
    EXPECT_TRUE(allEnabled(group("autoSortVerbosityRadioButtons"), false));
}

TEST_F(PrefsWindow, AddNewTakesTheUnsavedEditsAndEditsTheNewRow)
{
    typePhrase(0, QStringLiteral("Die"));
    clickCheckBoxOfRow(1);
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral("Die+"), QStringLiteral("A"), QStringLiteral("An+")}));
    EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("An ")}));

    outlet("buttonAddNew")->click();
    EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("Die "), QStringLiteral("A"), QStringLiteral("An "),
                                             QStringLiteral("New phrase ")}));
    // The new row is selected and its phrase is being edited, all selected: typing replaces it.
    const QModelIndex added = table()->model()->index(3, IgnoredPrefixesTable::kPhraseColumn);
    EXPECT_EQ(table()->currentIndex(), added);
    EXPECT_TRUE(table()->selectionModel()->isRowSelected(3, QModelIndex()));
    auto *editor = qobject_cast<QLineEdit *>(table()->indexWidget(added));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("New phrase"));
    QTest::keyClicks(editor, QStringLiteral("Les"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(phrases().last(), QStringLiteral("Les+"));

    outlet("buttonSave")->click();
    EXPECT_EQ(stored(m_prefs->keyIgnoredPrefixes).toStringList(),
              (QStringList{QStringLiteral("Die "), QStringLiteral("A"), QStringLiteral("An "), QStringLiteral("Les ")}));
}

TEST_F(PrefsWindow, ClearingAPhraseDeletesItsRowAndDeleteSelectedNeedsASelection)
{
    QPushButton *deleteSelected = outlet("buttonDeleteSelected");
    EXPECT_FALSE(deleteSelected->isEnabled());

    typePhrase(1, QString());
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral("The+"), QStringLiteral("An+")}));
    typePhrase(1, QStringLiteral(" ")); // a single blank is a phrase
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral("The+"), QStringLiteral(" +")}));

    table()->clearSelection();
    EXPECT_FALSE(deleteSelected->isEnabled());
    table()->selectRow(0);
    EXPECT_TRUE(deleteSelected->isEnabled());
    deleteSelected->click();
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral(" +")}));
    // Deleting is a table edit: the list follows at Save (or Add New), not before.
    EXPECT_EQ(gIgnoredPrefixes.size(), 3);
    table()->clearSelection();
    prefsWindowController->deleteSelected(); // nothing selected: nothing happens
    EXPECT_EQ(phrases().size(), 1);

    // A phrase cleared and not yet left when Save is clicked goes too.
    typePhrase(0, QString(), false);
    outlet("buttonSave")->click();
    EXPECT_TRUE(gIgnoredPrefixes.isEmpty());
    EXPECT_EQ(stored(m_prefs->keyIgnoredPrefixes).toStringList(), QStringList());
}

// Save takes what is being typed (in the time control, in the table) before it stores: by the
// Save button (clicked without taking the focus, as on macOS) and by Return in the time control.
TEST_F(PrefsWindow, SaveTakesWhatIsBeingTypedStoresItAndShowsTheResults)
{
    const std::function<void()> ways[] = {
        [this] { outlet("buttonSave")->click(); },
        [this] { QTest::keyClick(timeControl()->findChild<QLineEdit *>(QStringLiteral("fieldEditor")), Qt::Key_Return); },
    };
    int minute = 40;
    for (const auto &save : ways) {
        gAutoSortHour = 12;
        gAutoSortMinute = 15;
        open();
        if (!gAutoSort)
            checkbox("autoSortCheckbox")->click();
        typePhrase(2, QStringLiteral("Ein"), false); // still being edited
        WBTimeControl *control = timeControl();
        QTest::mouseClick(control, Qt::LeftButton, {}, control->fieldRect(1).center().toPoint());
        ASSERT_TRUE(control->isUsingFieldEditor());
        ++minute;
        QTest::keyClicks(control->findChild<QLineEdit *>(QStringLiteral("fieldEditor")), QString::number(minute));
        ASSERT_EQ(gAutoSortMinute, 15);

        save();
        EXPECT_FALSE(prefsWindowController->isVisible());
        EXPECT_TRUE(resultsVisible());
        EXPECT_EQ(gAutoSortHour, 12);
        EXPECT_EQ(gAutoSortMinute, minute);
        EXPECT_EQ(stored(m_prefs->keyIgnoredPrefixes).toStringList(),
                  (QStringList{QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("Ein ")}));
        const std::optional<QByteArray> crontab = test::userCrontab();
        ASSERT_TRUE(crontab.has_value());
        EXPECT_TRUE(crontab->startsWith(QByteArray(QByteArray::number(minute) + "\t12\t*\t*\t*\t"))) << crontab->toStdString();
        EXPECT_TRUE(m_prefs->prefsChangedAfterLastSort());
        gAutoSortMinute = 15;
        m_prefs->sorted();
    }
}

TEST_F(PrefsWindow, ASaveThatFailsIsToldAndTheResultsStillShow)
{
    m_prefs->setCronCommand(QStringLiteral("/bin/false"));
    test::ScriptedAlerts alerts({1});
    choose("sortByRadioButtons", kSortByURL);
    outlet("buttonSave")->click();
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Could Not Save Preferences!")});
    EXPECT_TRUE(alerts.asked().first().message.contains(QStringLiteral("crontab")));
    EXPECT_EQ(stored(m_prefs->keySortBy).toInt(), kSortByURL); // the store was written all the same
    EXPECT_TRUE(resultsVisible());
}

TEST_F(PrefsWindow, TheStepperStepsTheSelectedFieldOfTheTime)
{
    auto *stepper = outlet<WBStepper>("autoSortTimeStepper");
    WBTimeControl *control = timeControl();
    gAutoSortHour = 12;
    gAutoSortMinute = 15;
    prefsWindowController->updateWindow();
    control->setSelected(1);
    stepper->stepBy(1);
    EXPECT_EQ(gAutoSortMinute, 16);
    EXPECT_EQ(control->fieldText(1), QStringLiteral("16"));
    control->setSelected(0);
    stepper->stepBy(12); // 12 + 12 wraps round to 0
    EXPECT_EQ(gAutoSortHour, 0);
    EXPECT_EQ(control->fieldText(0), QStringLiteral("00"));
    EXPECT_EQ(gAutoSortMinute, 16);
}

TEST_F(PrefsWindow, HelpButtonsOpenTheirPages)
{
    const std::pair<const char *, const char *> buttons[] = {{"buttonHelpAll", "Preferences.html"},
                                                             {"buttonHelpWhat", "PrefsWhat.html"},
                                                             {"buttonHelpHow", "PrefsHow.html"},
                                                             {"buttonHelpWhen", "PrefsWhen.html"}};
    for (const auto &[button, page] : buttons) {
        outlet(button)->click();
        EXPECT_TRUE(helpController->isVisible());
        EXPECT_EQ(helpController->currentPage(), QString::fromLatin1(page)) << button;
    }
    EXPECT_TRUE(m_opened.isEmpty()); // no browser needed
}

TEST_F(PrefsWindow, CommandKeyShowsTheShortcutsWhichAct)
{
    const char *const helps[] = {"buttonHelpAll", "buttonHelpWhat", "buttonHelpHow", "buttonHelpWhen"};
    QTest::keyPress(window(), Qt::Key_Control, Qt::ControlModifier);
    for (const char *name : helps)
        EXPECT_EQ(outlet(name)->text(), QStringLiteral("Help Ctrl+L")) << name;
    EXPECT_EQ(outlet("buttonAddNew")->text(), QStringLiteral("Add New Ctrl+↓"));
    EXPECT_EQ(outlet("buttonDeleteSelected")->text(), QStringLiteral("Delete Selected Ctrl+Del"));
    QTest::keyRelease(window(), Qt::Key_Control, Qt::NoModifier);
    for (const char *name : helps)
        EXPECT_EQ(outlet(name)->text(), QStringLiteral("Help")) << name;
    EXPECT_EQ(outlet("buttonAddNew")->text(), QStringLiteral("Add New"));
    EXPECT_EQ(outlet("buttonDeleteSelected")->text(), QStringLiteral("Delete Selected"));

    const auto keys = [this](Qt::Key key) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
        QTest::keyClick(target, key, Qt::ControlModifier);
    };
    keys(Qt::Key_Down);
    EXPECT_EQ(phrases().size(), 4);
    EXPECT_NE(table()->indexWidget(table()->currentIndex()), nullptr); // editing the new row
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);      // ends the edit, not the window
    EXPECT_TRUE(prefsWindowController->isVisible());
    keys(Qt::Key_Backspace);
    EXPECT_EQ(phrases().size(), 3);
    table()->selectRow(0);
    keys(Qt::Key_Delete);
    EXPECT_EQ(phrases(), (QStringList{QStringLiteral("A+"), QStringLiteral("An+")}));
    keys(Qt::Key_L); // the help of the part in view
    EXPECT_EQ(helpController->currentPage(), QStringLiteral("PrefsHow.html"));
    QApplication::setActiveWindow(window());

    // Elsewhere in the window, a row out of sight is not deleted.
    outlet<QTabWidget>("sections")->setCurrentIndex(0);
    table()->selectRow(0);
    keys(Qt::Key_Delete);
    EXPECT_EQ(phrases().size(), 2);
    keys(Qt::Key_L);
    EXPECT_EQ(helpController->currentPage(), QStringLiteral("PrefsWhat.html"));
}

// A taller window gives the phrase table the height it gains.
TEST_F(PrefsWindow, ThePhraseTableUsesTheHeightItHas)
{
    outlet<QTabWidget>("sections")->setCurrentWidget(outlet<QWidget>("howTab"));
    QCoreApplication::processEvents();
    const int before = table()->height();
    window()->resize(window()->width(), window()->height() + 200);
    QCoreApplication::processEvents();
    EXPECT_GE(table()->height(), before + 190) << before << " -> " << table()->height();
}

// Similar addresses: the check box, and the parameters to ignore, which matter only with it.
TEST_F(PrefsWindow, SimilarAddressesAndTheirIgnoredParametersAreSetAndSaved)
{
    QCheckBox *similar = checkbox("checkboxDupesMatchSimilar");
    auto *parameters = outlet<QLineEdit>("fieldDupesIgnoredParameters");
    EXPECT_FALSE(similar->isChecked());
    EXPECT_FALSE(parameters->isEnabled());
    EXPECT_EQ(parameters->text(), defaultDupesIgnoredParameters().join(QStringLiteral(", ")));

    similar->click();
    EXPECT_TRUE(gDupesMatchSimilar);
    ASSERT_TRUE(parameters->isEnabled());
    parameters->selectAll();
    QTest::keyClicks(parameters, QStringLiteral("ref, utm_* fbclid,"));
    EXPECT_EQ(gDupesIgnoredParameters, (QStringList{"ref", "utm_*", "fbclid"}));
    // Another control refreshes the window; what is being typed stays as typed.
    choose("sortByRadioButtons", kSortByURL);
    EXPECT_EQ(parameters->text(), QStringLiteral("ref, utm_* fbclid,"));

    outlet("buttonSave")->click();
    resetSettingsForTesting();
    m_prefs->readEachPref();
    EXPECT_TRUE(gDupesMatchSimilar);
    EXPECT_EQ(gDupesIgnoredParameters, (QStringList{"ref", "utm_*", "fbclid"}));
    open();
    EXPECT_EQ(outlet<QLineEdit>("fieldDupesIgnoredParameters")->text(), QStringLiteral("ref, utm_* fbclid,"));
}
