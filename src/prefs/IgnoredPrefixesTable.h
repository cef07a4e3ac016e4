#pragma once

#include "prefs/PrefsController.h"

#include <QAbstractTableModel>

namespace tidybook {

// The rows of the ignored-phrase table as an item model for the preferences window: column 0
// "phrase" (display and edit role: the text), column 1 "trailingSpace" (check-state role: a
// user-checkable box). It holds the rows; what an edit means (an empty phrase deletes the row,
// a row outside the list is refused) is decided by its PrefsController, which the model asks
// for every cell.
class IgnoredPrefixesTable final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IgnoredPrefixesTable)

public:
    static constexpr int kPhraseColumn = 0;
    static constexpr int kTrailingSpaceColumn = 1;

    explicit IgnoredPrefixesTable(PrefsController &controller);

    // The column identifier ("phrase", "trailingSpace"), or an empty string.
    QString columnIdentifier(int column) const;
    int columnOfIdentifier(const QString &identifier) const;

    const QList<IgnoredPrefixRow> &rows() const { return m_rows; }

    // Row changes, each telling attached views what changed.
    void replaceRows(QList<IgnoredPrefixRow> rows);
    void appendRow(const IgnoredPrefixRow &row);
    void removeRowAt(int row);
    void setPhrase(int row, const QString &phrase);
    void setTrailingSpace(int row, bool trailingSpace);
    // Every attached view reloads every row.
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    PrefsController &m_controller;
    QList<IgnoredPrefixRow> m_rows;
};

} // namespace tidybook
