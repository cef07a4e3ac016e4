/*
 * Fills the preview window from one shared SortChanges. showChanges keeps the changes, writes the
 * title and summary, chooses the default button and passes a raw pointer to the lists model.
 * Choosing a list row calls showList, which points the items model at that list's ListChange. Both
 * models hold only pointers into m_changes, so forgetChanges clears both models before it releases
 * the changes. Sort closes the window and sorts through the app commands; Close, Escape and the
 * close box show the results.
 */
#include "ui/PreviewController.h"

#include "platform/Strings.h"
#include "sort/SortChanges.h"
#include "ui/AppCommands.h"
#include "ui/ResultsController.h"

#include "ui_PreviewWindow.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>

namespace tidybook {

PreviewController *previewController = nullptr;

namespace {

QString L(const char *key) { return localizedString(key); }

// The mark in front of a moved item (also read out by screen readers with the item).
const QString kMovedMark = QStringLiteral("⇅ ");

} // namespace

// The lists whose order changes, each by its path and how many of its items move. Rows are
// made when the view asks for them: a large file changes thousands of lists.
class ChangedListsModel final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset makes attached views drop every row made from the old pointer; the caller keeps
    // the SortChanges alive while it is set.
    void setChanges(const SortChanges *changes)
    {
        beginResetModel();
        m_changes = changes;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat list: any valid parent has no children, and null changes give zero rows.
        return parent.isValid() || !m_changes ? 0 : m_changes->listsChanged();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_changes || index.row() < 0 || index.row() >= rowCount())
            return QVariant();
        const ListChange &change = m_changes->lists().at(static_cast<size_t>(index.row()));
        if (role == Qt::DisplayRole) {
            const QLocale locale;
            // Two lines per row, the path and then the count, with numbers in the locale's format
            // (1234 may show as 1,234).
            return QStringLiteral("%1\n%2")
                .arg(listPathForDisplay(change.list),
                     L("%1 of %2 items move").arg(locale.toString(change.moved), locale.toString(qint64(change.after.size()))));
        }
        if (role == Qt::ToolTipRole)
            return listPathForDisplay(change.list);
        return QVariant();
    }

private:
    const SortChanges *m_changes = nullptr;
};

// One list's items: before the sort in the first column, after it in the second; moved items
// marked, bold and tinted.
class ListItemsModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setList(const ListChange *change)
    {
        beginResetModel();
        m_change = change;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The longer side decides: 5 items before and 4 after give 5 rows, and row 5's After cell
        // stays empty because data finds no fifth item.
        return parent.isValid() || !m_change ? 0 : static_cast<int>(std::max(m_change->before.size(), m_change->after.size()));
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? L("Before") : L("After");
        // Row headers count from 1, not from the 0-based row.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return section + 1;
        return QVariant();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_change)
            return QVariant();
        // Column 0 reads the before side and column 1 the after side; each moved vector is read at
        // the row checked against its item vector, so the two must have the same length.
        const std::vector<XmlNode> &items = index.column() == 0 ? m_change->before : m_change->after;
        const std::vector<bool> &moved = index.column() == 0 ? m_change->movedBefore : m_change->movedAfter;
        const size_t row = static_cast<size_t>(index.row());
        if (row >= items.size())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole: {
            const ItemForDisplay item = itemForDisplay(items[row]);
            const QString name = item.isFolder ? item.name + u'/' : item.name;
            return moved[row] ? kMovedMark + name : name;
        }
        case Qt::ToolTipRole: {
            const ItemForDisplay item = itemForDisplay(items[row]);
            // A folder has no address to show, so its tooltip names it as a folder instead.
            const QString what = item.isFolder ? L("Folder") : item.address;
            return moved[row] ? what + u'\n' + L("Moved") : what;
        }
        case Qt::FontRole:
            if (moved[row]) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return QVariant();
        case Qt::BackgroundRole:
            if (moved[row]) {
                // The palette's highlight colour at alpha 50 of 255, a light tint that keeps the
                // text readable.
                QColor tint = QPalette().color(QPalette::Highlight);
                tint.setAlpha(50);
                return tint;
            }
            return QVariant();
        default:
            return QVariant();
        }
    }

private:
    const ListChange *m_change = nullptr;
};

PreviewController::PreviewController(QObject *parent)
    : WindowController(QStringLiteral("PreviewWindow"), parent), m_ui(std::make_unique<Ui::PreviewWindow>())
{
}

PreviewController::~PreviewController() = default;

std::unique_ptr<QWidget> PreviewController::loadWindow()
{
    return windowFromLayout(*m_ui);
}

void PreviewController::awakeFromNib()
{
    // The shortcuts below take this widget as parent, so they act only while this window is
    // active.
    QWidget *w = window();
    // Parented to the controller, so Qt deletes the models with it; they exist only after
    // awakeFromNib, which forgetChanges checks.
    m_listsModel = new ChangedListsModel(this);
    m_itemsModel = new ListItemsModel(this);
    m_ui->listsView->setModel(m_listsModel);
    m_ui->itemsView->setModel(m_itemsModel);
    // The Before and After columns share the width equally.
    m_ui->itemsView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_ui->itemsView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ui->listsView->setAccessibleName(L("Lists whose order changes"));
    m_ui->itemsView->setAccessibleName(L("Items before and after"));
    // Extra width goes 2 parts to the lists pane and 3 to the items pane.
    m_ui->splitter->setStretchFactor(0, 2);
    m_ui->splitter->setStretchFactor(1, 3);
    m_ui->buttonClose->setText(L("Close"));
    m_ui->buttonSort->setText(L("Sort"));
    m_ui->textMovedKey->setText(kMovedMark + L("moved"));
    // Every change of the current list row, including the one showChanges sets, rebuilds the items
    // table.
    connect(m_ui->listsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showList(current.row()); });
    connect(m_ui->buttonSort, &QPushButton::clicked, this, &PreviewController::sort);
    connect(m_ui->buttonClose, &QPushButton::clicked, this, &PreviewController::closeWindow);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, this, &PreviewController::closeWindow);
    // Return presses the default button: Sort where the preview offers it, Close otherwise.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), w);
        connect(enter, &QShortcut::activated, this, [this] {
            if (m_ui->buttonSort->isVisible() && m_ui->buttonSort->isEnabled())
                m_ui->buttonSort->click();
            else
                m_ui->buttonClose->click();
        });
    }
}

void PreviewController::showChanges(std::shared_ptr<const SortChanges> changes, Mode mode)
{
    // Called first so that the layout is loaded and awakeFromNib has made the models before they
    // are used below.
    window();
    m_changes = std::move(changes);
    m_mode = mode;
    const QLocale locale;
    // Null changes count as no lists and no moves.
    const int lists = m_changes ? m_changes->listsChanged() : 0;
    const qint64 moved = m_changes ? m_changes->itemsMoved() : 0;
    QString summary;
    if (mode == Mode::Preview) {
        window()->setWindowTitle(L("Preview Sort"));
        summary = lists == 0 ? L("Sorting would change nothing: your bookmarks are in order.")
                             : L("Sorting would change the order of %1 lists and move %2 items. Nothing has been written yet.")
                                   .arg(locale.toString(lists), locale.toString(moved));
    } else {
        window()->setWindowTitle(L("Changes of the Last Sort"));
        summary = lists == 0 ? L("The last sort moved nothing.")
                             : L("The last sort changed the order of %1 lists and moved %2 items.")
                                   .arg(locale.toString(lists), locale.toString(moved));
    }
    m_ui->textSummary->setText(summary);
    // Sort appears only in a preview and works only when something would change; exactly one
    // button is default: in a preview with 0 lists Sort shows but is disabled, so Close is
    // default.
    m_ui->buttonSort->setVisible(mode == Mode::Preview);
    m_ui->buttonSort->setEnabled(lists > 0);
    m_ui->buttonSort->setDefault(mode == Mode::Preview && lists > 0);
    m_ui->buttonClose->setDefault(!m_ui->buttonSort->isDefault());
    // The model must have its rows before index(0) below is valid.
    m_listsModel->setChanges(m_changes.get());
    // Selecting row 0 fires currentRowChanged, which shows its items; with no lists no selection
    // changes, so the items table is cleared directly.
    if (lists > 0)
        m_ui->listsView->setCurrentIndex(m_listsModel->index(0));
    else
        showList(-1);
    showWindow();
}

void PreviewController::showList(int row)
{
    // Row -1 or any out-of-range row gives a null list, which empties the items table.
    const ListChange *change = m_changes && row >= 0 && row < m_changes->listsChanged()
                                   ? &m_changes->lists().at(static_cast<size_t>(row))
                                   : nullptr;
    m_itemsModel->setList(change);
}

void PreviewController::forgetChanges()
{
    // Before the window was ever loaded there are no models and nothing to let go.
    if (!m_listsModel)
        return;
    // Both models drop their pointers before the shared changes are released, so no view reads
    // freed nodes.
    m_itemsModel->setList(nullptr);
    m_listsModel->setChanges(nullptr);
    m_changes.reset();
}

void PreviewController::sort()
{
    // Closed before sorting, since the sort writes the tree these changes point into.
    close();
    if (AppCommands *app = appCommands())
        app->sort();
}

void PreviewController::closeWindow()
{
    close();
    if (resultsController)
        resultsController->showResults();
}

void PreviewController::windowWillClose()
{
    // The close box: as Close.
    if (resultsController)
        resultsController->showResults();
}

// Every close, by any route, lets the changes go.
void PreviewController::windowClosed() { forgetChanges(); }

} // namespace tidybook
