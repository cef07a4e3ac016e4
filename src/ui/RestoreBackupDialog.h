#pragma once

#include "bookmarks/BookmarksFile.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

namespace tidybook {

// Lists the kept backups of the bookmarks file (when, which operation replaced the file it holds,
// how large, how many bookmarks) and lets the user choose one to put back. The choosing is all it
// does: the caller restores.
class RestoreBackupDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit RestoreBackupDialog(const QString &bookmarksPath, QWidget *parent = nullptr);

    // The backup chosen when the dialog was accepted.
    QString chosenBackup() const;
    const QList<BookmarksBackup> &backups() const { return m_backups; }

private:
    QList<BookmarksBackup> m_backups;
    QTableWidget *m_table;
    QPushButton *m_restore;
};

// The name of the operation that made a backup, as the user knows it ("Sort", "Duplicates",
// "Restore", "Undo"); "unknown" for backups of earlier versions.
QString backupOperationName(const QString &operation);

} // namespace tidybook
