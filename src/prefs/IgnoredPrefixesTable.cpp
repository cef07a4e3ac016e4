/*
 * Presents the ignored-phrase rows to Qt views as an item model. The row-change calls edit m_rows
 * between the begin and end notifications that attached views need. rowCount, data and setData go
 * to the PrefsController for the row count and for every cell value. Column identifiers are the
 * controller's key names; they map columns to keys and also serve as string-table keys for the
 * header text.
 */
#include "prefs/IgnoredPrefixesTable.h"

#include "platform/Strings.h"

namespace tidybook {

// Only a reference is kept, so the controller must outlive the model.
IgnoredPrefixesTable::IgnoredPrefixesTable(PrefsController &controller) : m_controller(controller) {}

QString IgnoredPrefixesTable::columnIdentifier(int column) const
{
    switch (column) {
    case kPhraseColumn:
        return m_controller.keyPhrase;
    case kTrailingSpaceColumn:
        return m_controller.keyTrailingSpace;
    default:
        return QString();
    }
}

int IgnoredPrefixesTable::columnOfIdentifier(const QString &identifier) const
{
    if (identifier == m_controller.keyPhrase)
        return kPhraseColumn;
    if (identifier == m_controller.keyTrailingSpace)
        return kTrailingSpaceColumn;
    return -1;
}

void IgnoredPrefixesTable::replaceRows(QList<IgnoredPrefixRow> rows)
{
    // A full reset is used instead of row signals because the new list may share nothing with the
    // old one.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void IgnoredPrefixesTable::appendRow(const IgnoredPrefixRow &row)
{
    // The new row's index is the old size, announced before the append so that views see one row
    // inserted at that index.
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
}

void IgnoredPrefixesTable::removeRowAt(int row)
{
    // A row outside the list is ignored without notice, which also covers an empty list.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void IgnoredPrefixesTable::setPhrase(int row, const QString &phrase)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].phrase = phrase;
    // Only the edited cell is announced; the row's other column is not refreshed.
    const QModelIndex cell = index(row, kPhraseColumn);
    Q_EMIT dataChanged(cell, cell);
}

void IgnoredPrefixesTable::setTrailingSpace(int row, bool trailingSpace)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].trailingSpace = trailingSpace;
    const QModelIndex cell = index(row, kTrailingSpaceColumn);
    Q_EMIT dataChanged(cell, cell);
}

void IgnoredPrefixesTable::reload()
{
    // The cells come from the controller, so an empty reset is enough to make every view ask it
    // again.
    beginResetModel();
    endResetModel();
}

int IgnoredPrefixesTable::rowCount(const QModelIndex &parent) const
{
    // The table is flat: any valid parent has no rows. The count comes from the controller, not
    // from m_rows.
    return parent.isValid() ? 0 : m_controller.numberOfRowsInTableView();
}

int IgnoredPrefixesTable::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant IgnoredPrefixesTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The phrase column answers the display and edit roles alike, so an editor opens with the
    // current text.
    if (index.column() == kPhraseColumn && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_controller.objectValueForTableColumn(m_controller.keyPhrase, index.row());
    if (index.column() == kTrailingSpaceColumn && role == Qt::CheckStateRole) {
        const QVariant value = m_controller.objectValueForTableColumn(m_controller.keyTrailingSpace, index.row());
        // An invalid value from the controller gives no check state at all, instead of an
        // unchecked box.
        if (!value.isValid())
            return QVariant();
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    return QVariant();
}

bool IgnoredPrefixesTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (index.column() == kPhraseColumn && (role == Qt::EditRole || role == Qt::DisplayRole)) {
        m_controller.setObjectValue(value.toString(), m_controller.keyPhrase, index.row());
        return true;
    }
    if (index.column() == kTrailingSpaceColumn && role == Qt::CheckStateRole) {
        // The check state arrives as an int. Anything other than Qt::Checked, including
        // Qt::PartiallyChecked, is stored as false.
        const bool checked = value.toInt() == Qt::Checked;
        m_controller.setObjectValue(checked, m_controller.keyTrailingSpace, index.row());
        return true;
    }
    return false;
}

Qt::ItemFlags IgnoredPrefixesTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags common = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Every column other than the phrase column is treated as a check-box column.
    return index.column() == kPhraseColumn ? common | Qt::ItemIsEditable : common | Qt::ItemIsUserCheckable;
}

QVariant IgnoredPrefixesTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString identifier = columnIdentifier(section);
    if (identifier.isEmpty())
        return QVariant();
    // The user role gives the raw identifier, so a view can find a column by key through
    // columnOfIdentifier.
    if (role == Qt::UserRole)
        return identifier;
    // The identifiers double as keys of the string table, like every text the user sees.
    if (role == Qt::DisplayRole)
        return localizedString(identifier);
    return QVariant();
}

} // namespace tidybook
