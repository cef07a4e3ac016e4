// The ignored-phrase list as the preferences window's table edits it.
#include "prefs/IgnoredPrefixesTable.h"
#include "prefs/PrefsController.h"

#include "platform/Log.h"
#include "prefs/Settings.h"

namespace tidybook {

namespace {

// Formats each row as one text line, only for the level-5 log; the trailing-space flag is written
// as 1 or 0.
QStringList describeRows(const QList<IgnoredPrefixRow> &rows)
{
    QStringList lines;
    for (const IgnoredPrefixRow &row : rows)
        lines << QStringLiteral("{phrase = \"%1\"; trailingSpace = %2;}").arg(row.phrase).arg(row.trailingSpace ? 1 : 0);
    return lines;
}

} // namespace

const QList<IgnoredPrefixRow> &PrefsController::ignoredPrefixesAsViewed() const { return m_table->rows(); }

QAbstractTableModel *PrefsController::ignoredPrefixesTable() const { return m_table.get(); }

// Splits each stored entry into a phrase and a check box. Only one blank is chopped, so "Re "
// becomes phrase "Re" with the box checked, and "Re  " becomes phrase "Re " with the box checked.
void PrefsController::syncIgnoredPrefixesToView(const QStringList &entries)
{
    QList<IgnoredPrefixRow> rows;
    rows.reserve(entries.size());
    for (const QString &entry : entries) {
        // Only the one blank that belongs to the entry becomes the check box; an empty entry
        // is a row with an empty phrase and no blank.
        const bool trailingSpace = entry.endsWith(u' ');
        rows.append({trailingSpace ? entry.chopped(1) : entry, trailingSpace});
    }
    GVLog(5, "Here is the array ignoredPrefixesAsViewed:\n%@\n", describeRows(rows));
    m_table->replaceRows(std::move(rows));
    // Remembers what the view was filled from, so ignoredPrefixesChangedSinceSync can tell when
    // gIgnoredPrefixes has been changed elsewhere since then.
    m_prefixesSynced = entries;
}

bool PrefsController::ignoredPrefixesChangedSinceSync() const { return gIgnoredPrefixes != m_prefixesSynced; }

// Reverses syncIgnoredPrefixesToView: each phrase gets one blank appended when its box is checked,
// so a round trip gives back the same entries.
void PrefsController::syncIgnoredPrefixesFromView()
{
    GVLog(5, "Synching ignored prefixes FROM view\n");
    // The list is rebuilt from scratch, so rows deleted in the table leave no entry behind.
    gIgnoredPrefixes.clear();
    for (const IgnoredPrefixRow &row : m_table->rows()) {
        const QString entry = row.trailingSpace ? row.phrase + u' ' : row.phrase;
        gIgnoredPrefixes << entry;
        GVLog(5, "Added object to gIgnoredPrefixes: %@\n", entry);
    }
    // After this, ignoredPrefixesChangedSinceSync returns false until gIgnoredPrefixes changes
    // again.
    m_prefixesSynced = gIgnoredPrefixes;
}

void PrefsController::reloadIgnoredPrefixesInView() { m_table->reload(); }

QModelIndex PrefsController::addNew()
{
    // The new row starts with the placeholder phrase and the trailing space checked, and it goes
    // into gIgnoredPrefixes at once.
    m_table->appendRow({newItemPlaceholderPhrase, true});
    syncIgnoredPrefixesFromView();
    // Returns the index of the new row's phrase cell so the caller can start editing it; with one
    // row, last is 0.
    const int last = static_cast<int>(m_table->rows().size()) - 1;
    return m_table->index(last, IgnoredPrefixesTable::kPhraseColumn);
}

void PrefsController::deleteSelected(int selectedRow)
{
    if (selectedRow < 0 || selectedRow >= m_table->rows().size()) {
        GVLog(5, "No row selected to delete.\n");
        return;
    }
    // Unlike addNew, this does not call syncIgnoredPrefixesFromView, so gIgnoredPrefixes keeps the
    // deleted entry until a sync.
    m_table->removeRowAt(selectedRow);
}

int PrefsController::numberOfRowsInTableView() const { return static_cast<int>(m_table->rows().size()); }

namespace {

// A row outside the list in a cell callback is the caller's mistake: it is reported like a
// failed parameter assertion, and the callback does nothing.
bool rowIsInRange(int row, qsizetype count)
{
    if (row >= 0 && row < count)
        return true;
    GVLog(2, "Invalid parameter not satisfying: %s", "row >= 0 && row < ignoredPrefixesAsViewed().size()");
    return false;
}

} // namespace

QVariant PrefsController::objectValueForTableColumn(const QString &columnIdentifier, int row) const
{
    const QList<IgnoredPrefixRow> &rows = m_table->rows();
    if (!rowIsInRange(row, rows.size()))
        return QVariant();
    QVariant value;
    // For any other column, value stays an invalid QVariant, and that is what is returned.
    if (columnIdentifier == keyPhrase)
        value = rows.at(row).phrase;
    else if (columnIdentifier == keyTrailingSpace)
        value = rows.at(row).trailingSpace;
    GVLog(5, "OS has called back to load row %i, column %@: %@\n", row, columnIdentifier, value.toString());
    return value;
}

void PrefsController::setObjectValue(const QVariant &value, const QString &columnIdentifier, int row)
{
    GVLog(5, "Callback from OS to set new value.\n");
    if (!rowIsInRange(row, m_table->rows().size()))
        return;
    GVLog(5, "OS called back to set object value due to new data at row %i.\n", row);
    if (columnIdentifier == keyPhrase) {
        const QString phrase = value.toString();
        // Clearing the phrase removes the whole row, so every later row's number drops by one.
        if (phrase.isEmpty()) {
            m_table->removeRowAt(row);
            GVLog(5, "Removed object at index %i\n", row);
        } else {
            m_table->setPhrase(row, phrase);
            GVLog(5, "Set ignoredPrefixesAsViewed row %i, column %@ (phrase) to object %@.\n", row, columnIdentifier,
                  phrase);
        }
    } else if (columnIdentifier == keyTrailingSpace) {
        // Neither branch syncs: gIgnoredPrefixes changes here only through a later
        // syncIgnoredPrefixesFromView.
        m_table->setTrailingSpace(row, value.toBool());
        GVLog(5, "Set ignoredPrefixesAsViewed row %i, column %@ (trailingSpace) to object %@.\n", row, columnIdentifier,
              value.toBool() ? 1 : 0);
    } else {
        GVLog(2, "The ignored-phrase table has no column \"%@\".\n", columnIdentifier);
    }
}

} // namespace tidybook
