/*
 * Builds a modal chooser over the backups that `bookmarksBackups` returns for the given bookmarks
 * file, one table row per backup in that list's order. Row index and list index stay the same
 * because the rows are filled straight from `m_backups` and the table can't be sorted or edited.
 * The Restore button follows the table's selection, and `chosenBackup` turns the current row back
 * into a path. Restoring is left to the caller.
 */
#include "ui/RestoreBackupDialog.h"

#include "platform/Strings.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tidybook {

RestoreBackupDialog::RestoreBackupDialog(const QString &bookmarksPath, QWidget *parent)
    : QDialog(parent), m_backups(bookmarksBackups(bookmarksPath)), m_table(new QTableWidget(this)),
      m_restore(nullptr)
{
    setObjectName(QStringLiteral("RestoreWindow"));
    setWindowTitle(localizedString("Restore Bookmarks from Backup"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(m_backups.isEmpty() ? localizedString("No backups are kept yet.")
                                                 : localizedString("Restore backup explanation"),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_table->setObjectName(QStringLiteral("backupsTable"));
    // Four columns, filled in this order by each row: date, operation, size, bookmark count.
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels(
        {localizedString("Saved"), localizedString("Made by"), localizedString("Size"), localizedString("Bookmarks")});
    m_table->setRowCount(static_cast<int>(m_backups.size()));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const QLocale locale;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const BookmarksBackup &b = m_backups.at(row);
        // What was recorded when the backup was made: the list reads no backup.
        const QString count = b.bookmarks < 0 ? localizedString("unknown") : locale.toString(b.bookmarks);
        // The time is converted to local time before formatting, and the full path sits in the
        // tooltip so that backups made at the same minute can still be told apart.
        auto *when = new QTableWidgetItem(locale.toString(b.taken.toLocalTime(), QLocale::LongFormat));
        when->setToolTip(b.path);
        auto *size = new QTableWidgetItem(locale.formattedDataSize(b.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *bookmarks = new QTableWidgetItem(count);
        bookmarks->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *operation = new QTableWidgetItem(backupOperationName(b.operation));
        operation->setToolTip(localizedString("The file as it was before this operation replaced it"));
        m_table->setItem(row, 0, when);
        m_table->setItem(row, 1, operation);
        m_table->setItem(row, 2, size);
        m_table->setItem(row, 3, bookmarks);
    }
    // The other columns fit their contents, and the date column takes whatever width is left.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->setMinimumSize(520, 260);
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_restore = buttons->addButton(localizedString("Restore"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("buttonRestore"));
    // Stays disabled until a row is selected; the selection handler below keeps it in line with
    // the table from then on.
    m_restore->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_restore->setEnabled(!m_table->selectedItems().isEmpty()); });
    // A double-click also sets the current row, so `chosenBackup` answers the row that was
    // double-clicked.
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The handler is already connected at this point, so selecting the first row also enables
    // Restore. With no backups nothing is selected and Restore stays disabled.
    if (!m_backups.isEmpty())
        m_table->selectRow(0);
}

// Any operation string that matches none of the four constants, such as an empty one, reads as
// "unknown".
QString backupOperationName(const QString &operation)
{
    if (operation == kOperationSort)
        return localizedString("Sort");
    if (operation == kOperationDuplicates)
        return localizedString("Duplicates");
    if (operation == kOperationRestore)
        return localizedString("Restore");
    if (operation == kOperationUndo)
        return localizedString("Undo");
    return localizedString("unknown");
}

QString RestoreBackupDialog::chosenBackup() const
{
    const int row = m_table->currentRow();
    // `currentRow` is -1 when no row is current, which gives an empty path; the bounds check also
    // covers an empty backup list.
    return row >= 0 && row < m_backups.size() ? m_backups.at(row).path : QString();
}

} // namespace tidybook
