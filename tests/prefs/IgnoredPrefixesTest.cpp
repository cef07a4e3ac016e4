/*
 * Checks the two-column table model in which PrefsController shows the ignored-phrase list, where
 * each entry becomes a row of its phrase and a check box standing for one trailing blank.
 * syncIgnoredPrefixesToView fills the rows from a list and resets the model. The rows reach
 * gIgnoredPrefixes only through syncIgnoredPrefixesFromView or addNew, so edits made in between
 * stay in the rows alone. Tests edit through the QAbstractTableModel interface or the controller's
 * setObjectValue and deleteSelected, then compare the global list.
 */
#include "TestSupport.h"

#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tidybook;

namespace {

class IgnoredPrefixes : public ::testing::Test
{
protected:
    // Clears the global settings so a list left by an earlier test does not leak in; m_prefs is
    // already built by then, since member initializers run before SetUp.
    void SetUp() override { resetSettingsForTesting(); }

    QString phraseAt(int row) const { return model()->data(model()->index(row, 0)).toString(); }
    // Column 1 holds no text; its flag is read as a check state and compared with Qt::Checked.
    bool checkedAt(int row) const
    {
        return model()->data(model()->index(row, 1), Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // The table belongs to the controller, so the pointer lives only as long as m_prefs.
    QAbstractTableModel *model() const { return m_prefs->ignoredPrefixesTable(); }

    std::unique_ptr<PrefsController> m_prefs = std::make_unique<PrefsController>();
};

TEST_F(IgnoredPrefixes, EntriesBecomeRowsWithOneTrailingBlankAsTheCheckBoxAndComeBackUnchanged)
{
    const QStringList entries = {QStringLiteral("The "), QStringLiteral("a  "), QStringLiteral("Le"), QStringLiteral(" "),
                                 QString()};
    // Trace of the split: "The " gives ("The", true); "a  " loses only one of its two blanks,
    // giving ("a ", true); " " gives an empty phrase with the box checked; the empty entry gives
    // an empty phrase unchecked.
    m_prefs->syncIgnoredPrefixesToView(entries);
    const QList<IgnoredPrefixRow> expected = {{QStringLiteral("The"), true},
                                              {QStringLiteral("a "), true},
                                              {QStringLiteral("Le"), false},
                                              {QString(), true},
                                              {QString(), false}};
    EXPECT_EQ(m_prefs->ignoredPrefixesAsViewed(), expected);
    ASSERT_EQ(model()->rowCount(), 5);
    EXPECT_EQ(model()->columnCount(), 2);
    EXPECT_EQ(phraseAt(1), QStringLiteral("a "));
    EXPECT_TRUE(checkedAt(1));
    EXPECT_FALSE(checkedAt(2));
    // UserRole header data names each column, here "phrase" and "trailingSpace".
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("phrase"));
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("trailingSpace"));
    EXPECT_TRUE(model()->flags(model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model()->flags(model()->index(0, 1)) & Qt::ItemIsUserCheckable);
    // The check box column is checkable but not editable as text.
    EXPECT_FALSE(model()->flags(model()->index(0, 1)) & Qt::ItemIsEditable);

    // The stale value shows the copy-back replaces the whole list; adding back a blank for each
    // checked row rebuilds every entry exactly, the empty ones included.
    gIgnoredPrefixes = {QStringLiteral("stale")};
    m_prefs->syncIgnoredPrefixesFromView();
    EXPECT_EQ(gIgnoredPrefixes, entries);
}

TEST_F(IgnoredPrefixes, TableEditsChangeOnlyTheRowsUntilCopiedBack)
{
    // Fatal mode stops the test at the first breach of the model contract during the edits and
    // removals below.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    gIgnoredPrefixes = {QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("An "), QStringLiteral("Der")};
    m_prefs->syncIgnoredPrefixesToView(gIgnoredPrefixes);

    EXPECT_TRUE(model()->setData(model()->index(0, 0), QStringLiteral("Los")));
    EXPECT_TRUE(model()->setData(model()->index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    // Row 3 starts as ("Der", false); checking it makes the entry "Der ".
    EXPECT_TRUE(model()->setData(model()->index(3, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model()->setData(model()->index(2, 0), QStringLiteral(" "))); // one blank stays a phrase
    // The spy is made only now so that only the removal below is counted.
    QSignalSpy removed(model(), &QAbstractItemModel::rowsRemoved);
    EXPECT_TRUE(model()->setData(model()->index(1, 0), QString())); // an empty phrase removes the row
    EXPECT_EQ(removed.count(), 1);

    EXPECT_EQ(gIgnoredPrefixes.size(), 4) << "edits wait for Save or Add New";
    m_prefs->syncIgnoredPrefixesFromView();
    // Trace: after row 1 ("A") went away the rows are ("Los", unchecked), (" ", checked) and
    // ("Der", checked), giving "Los", "  " and "Der ".
    EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("Los"), QStringLiteral("  "), QStringLiteral("Der ")}));

    // A refresh of the window drops edits that were not copied back.
    EXPECT_TRUE(model()->setData(model()->index(0, 0), QStringLiteral("Unsaved")));
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);
    // Refilling from the copied-back list resets the model once and drops "Unsaved".
    m_prefs->syncIgnoredPrefixesToView(gIgnoredPrefixes);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(phraseAt(0), QStringLiteral("Los"));
}

TEST_F(IgnoredPrefixes, AddNewCopiesUnsavedEditsAndTheNewCheckedRowIntoTheList)
{
    // The scoped table supplies the translation for the placeholder key; a second controller is
    // built afterwards because the placeholder is already set when construction ends, and the
    // fixture's m_prefs was built before the table.
    const test::ScopedStringTable table({{QStringLiteral("keyNewItemPlaceholder"), QStringLiteral("New phrase")}});
    PrefsController prefs;
    EXPECT_EQ(prefs.newItemPlaceholderPhrase, QStringLiteral("New phrase"));
    prefs.syncIgnoredPrefixesToView({QStringLiteral("The "), QStringLiteral("A ")});
    // Renames row 1 from "A" to "Das" in the rows only.
    prefs.setObjectValue(QStringLiteral("Das"), prefs.keyPhrase, 1);
    // addNew first copies the rows, unsaved edit included, into gIgnoredPrefixes and appends the
    // placeholder with its box checked, hence "New phrase "; the returned index is the new row's
    // phrase cell in this controller's table.
    const QModelIndex added = prefs.addNew();
    EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("The "), QStringLiteral("Das "), QStringLiteral("New phrase ")}));
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(added.row(), 2);
    EXPECT_EQ(added.column(), 0);
    EXPECT_EQ(added.model(), prefs.ignoredPrefixesTable());
    EXPECT_TRUE(prefs.ignoredPrefixesAsViewed().at(2).trailingSpace);
}

TEST_F(IgnoredPrefixes, WithoutATranslationThePlaceholderIsItsKey)
{
    // With an empty string table the placeholder falls back to the key itself; no rows were
    // synced, so the list holds only the new entry.
    const test::ScopedStringTable table({});
    PrefsController prefs;
    prefs.addNew();
    EXPECT_EQ(gIgnoredPrefixes, QStringList{QStringLiteral("keyNewItemPlaceholder ")});
}

TEST_F(IgnoredPrefixes, DeleteSelectedRemovesTheSelectedRowAndNothingWithoutOne)
{
    m_prefs->syncIgnoredPrefixesToView({QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("An ")});
    // Row -1 and row 3, one past the last, are not rows, so both calls leave all three rows.
    m_prefs->deleteSelected(-1);
    m_prefs->deleteSelected(3);
    EXPECT_EQ(m_prefs->numberOfRowsInTableView(), 3);
    m_prefs->deleteSelected(1);
    m_prefs->syncIgnoredPrefixesFromView();
    EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("The "), QStringLiteral("An ")}));
}

TEST_F(IgnoredPrefixes, ARowOutsideTheListIsReportedAndChangesNothing)
{
    m_prefs->syncIgnoredPrefixesToView({QStringLiteral("The ")});
    const test::LogCapture log(2);
    // Each of the three rows (before the only row, just past it, far past it) makes three calls,
    // and each call logs the range precondition once, which gives the count of 9 below.
    for (const int row : {-1, 1, 1000}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(m_prefs->objectValueForTableColumn(m_prefs->keyPhrase, row).isValid());
        m_prefs->setObjectValue(QString(), m_prefs->keyPhrase, row);
        m_prefs->setObjectValue(false, m_prefs->keyTrailingSpace, row);
    }
    const QStringList texts = log.texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const QString &t) {
                                return t.contains(QStringLiteral("Invalid parameter not satisfying: row >= 0 && row < "
                                                                 "ignoredPrefixesAsViewed().size()"));
                            }),
              9)
        << texts.join(u'\n').toStdString();
    // The rejected writes leave the single row as it was, its phrase still "The" and its box still
    // checked.
    EXPECT_EQ(m_prefs->ignoredPrefixesAsViewed(), (QList<IgnoredPrefixRow>{{QStringLiteral("The"), true}}));
    EXPECT_EQ(m_prefs->objectValueForTableColumn(m_prefs->keyTrailingSpace, 0), QVariant(true));
}

} // namespace
