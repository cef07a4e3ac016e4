#include "ui/PrefsWindowController.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Alerts.h"
#include "platform/Help.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "prefs/IgnoredPrefixesTable.h"
#include "prefs/Settings.h"
#include "ui/ResultsController.h"
#include "ui/WBStepper.h"
#include "ui/WBTimeControl.h"

#include "ui_PrefsWindow.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tidybook {

PrefsWindowController *prefsWindowController = nullptr;

namespace {

QString L(const char *key) { return localizedString(key); }

// Which collection a row of the "what to sort" part is about.
enum Collection : int { kBar = 0, kMenu = 1, kOthers = 2 };

// The tags of the two-choice radio groups.
constexpr int kTagOn = 1;
constexpr int kTagOff = 0;

// The verbosity choices of the automatic sort: nothing shown, the results shown only when the
// analysis found duplicates, the results always shown.
constexpr int kVerbosityQuiet = 2;
constexpr int kVerbosityWhenDuplicates = 5;
constexpr int kVerbosityAlways = 8;

// Levels are stored without a range test; the fields show any level up to the deepest one.
constexpr int kLowestLevelShown = 0;

// The time control's value is a whole date, of which only the hour and minute are shown and
// read back; the rest is fixed so that two equal times always make equal dates.
QDateTime autoSortDate(int hour, int minute)
{
    return QDateTime(QDate(2001, 7, 4), QTime(hour, minute), QTimeZone(-5 * 3600));
}

// The layout's texts (and the names that screen readers speak) are keys of the string table,
// like every text the user sees.
void localizeTexts(QWidget *root)
{
    root->setWindowTitle(localizedString(root->windowTitle()));
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        button->setText(localizedString(button->text()));
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            label->setText(localizedString(label->text()));
    }
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->accessibleName().isEmpty())
            widget->setAccessibleName(localizedString(widget->accessibleName()));
        if (!widget->toolTip().isEmpty())
            widget->setToolTip(localizedString(widget->toolTip()));
    }
    for (QTabWidget *tabs : root->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, localizedString(tabs->tabText(i)));
    }
}

// The round question mark of help buttons.
QIcon helpButtonIcon(const QPalette &palette)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size / 16.0;
        const QRectF circle(0.75 * s, 0.75 * s, 14.5 * s, 14.5 * s);
        p.setPen(QPen(palette.color(QPalette::Mid), std::max(1.0, 0.9 * s)));
        p.setBrush(palette.color(QPalette::Base));
        p.drawEllipse(circle);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(int(std::lround(11 * s)));
        p.setFont(font);
        p.setPen(palette.color(QPalette::Text));
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Draws a check-box column's boxes in the middle of their cells, and toggles them on a click in
// the box or on the space bar.
class CenteredCheckBoxDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QWidget *widget = cell.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const Qt::CheckState state = cell.checkState;
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        QStyleOptionViewItem box(option);
        box.rect = checkRect(option, index);
        box.state &= ~QStyle::State_HasFocus;
        box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const Qt::ItemFlags flags = model->flags(index);
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || !checkRect(option, index).contains(mouse->position().toPoint()))
                return false;
            // The press and a double click's second press are taken so that they do not start
            // an edit; the release toggles.
            if (event->type() != QEvent::MouseButtonRelease)
                return true;
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    static QRect checkRect(const QStyleOptionViewItem &option, const QModelIndex &)
    {
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget));
        return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
    }
};

} // namespace

// The phrase column's editing. A phrase cleared to nothing deletes its row; the deletion waits
// until the editor has closed (removing the row under an open editor takes the editor with it
// while the view still means to close it).
class PhraseDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<const QLineEdit *>(editor);
        if (!line || !line->text().isEmpty()) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        m_pendingRemoval = QPersistentModelIndex(index);
        QTimer::singleShot(0, this, &PhraseDelegate::removePendingRow);
    }

    // Carries out a deletion that waits (at once when the caller needs the rows as they are).
    void removePendingRow() const
    {
        if (!m_pendingRemoval.isValid())
            return;
        const QPersistentModelIndex index = m_pendingRemoval;
        m_pendingRemoval = QPersistentModelIndex();
        const_cast<QAbstractItemModel *>(index.model())->setData(index, QString(), Qt::EditRole);
    }

private:
    mutable QPersistentModelIndex m_pendingRemoval;
};

PrefsWindowController::PrefsWindowController(QObject *parent)
    : WindowController(QStringLiteral("PrefsWindow"), parent), m_ui(std::make_unique<Ui::PrefsWindow>())
{
    if (prefsController)
        prefsController->attachView(this);
}

PrefsWindowController::~PrefsWindowController()
{
    if (prefsController && prefsController->view() == this)
        prefsController->attachView(nullptr);
}

std::unique_ptr<QWidget> PrefsWindowController::loadWindow()
{
    // A dialog, for its default button (Return saves) and Escape (cancels); it is never modal.
    // Every way of closing it (Escape, the close box, close()) ends in its reject().
    auto dialog = std::make_unique<QDialog>();
    m_ui->setupUi(dialog.get());
    dialog->setWindowIcon(applicationIcon());
    connect(dialog.get(), &QDialog::rejected, this, &PrefsWindowController::closedWithoutSaving);
    return dialog;
}

void PrefsWindowController::awakeFromNib()
{
    Ui::PrefsWindow &ui = *m_ui;
    localizeTexts(window());
    // The label of the two comparison choices sits at the top of their column: as high as a
    // choice, its text lines up with the first one's.
    ui.textCompare->setMinimumHeight(ui.sortNumbersByValueCheckbox->sizeHint().height());

    // The radio groups' ids are the values their settings take.
    ui.sortByRadioButtons->setId(ui.sortByTitle, kSortByTitle);
    ui.sortByRadioButtons->setId(ui.sortByAddress, kSortByURL);
    ui.sortByRadioButtons->setId(ui.sortByDomainHostPath, kSortByDomainHostPath);
    ui.subfoldersAtTopRadioButtons->setId(ui.foldersAtTop, kTagOn);
    ui.subfoldersAtTopRadioButtons->setId(ui.foldersMixed, kTagOff);
    ui.sortEverythingRadioButtons->setId(ui.sortEverythingAll, kTagOn);
    ui.sortEverythingRadioButtons->setId(ui.sortEverythingChosen, kTagOff);
    ui.sortBarAllRadioButtons->setId(ui.barAllLevels, kTagOn);
    ui.sortBarAllRadioButtons->setId(ui.barFromLevel, kTagOff);
    ui.sortMenuAllRadioButtons->setId(ui.menuAllLevels, kTagOn);
    ui.sortMenuAllRadioButtons->setId(ui.menuFromLevel, kTagOff);
    ui.sortOthersAllRadioButtons->setId(ui.othersAllLevels, kTagOn);
    ui.sortOthersAllRadioButtons->setId(ui.othersFromLevel, kTagOff);
    ui.autoSortVerbosityRadioButtons->setId(ui.verbosityQuiet, kVerbosityQuiet);
    ui.autoSortVerbosityRadioButtons->setId(ui.verbosityWhenDuplicates, kVerbosityWhenDuplicates);
    ui.autoSortVerbosityRadioButtons->setId(ui.verbosityAlways, kVerbosityAlways);

    // The explanation under the levels, and the mirrors' sentences, read as asides (the mirrors
    // in the text colour, so that they grey out with their fields).
    const auto aside = [](QLabel *label) {
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        label->setFont(small);
    };
    aside(ui.levelsExplained);
    ui.levelsExplained->setForegroundRole(QPalette::PlaceholderText);
    // What "similar" means, where the check box is (the help page says it at length).
    ui.checkboxDupesMatchSimilar->setToolTip(localizedString("Similar addresses explained"));
    for (int which : {kBar, kMenu, kOthers}) {
        const CollectionControls c = collection(which);
        c.minField->setRange(kLowestLevelShown, kMaxNestLevel);
        // Only a finished entry is a level: the setting follows the arrows and the end of typing.
        c.minField->setKeyboardTracking(false);
        // Emptied text reads as 0, the number that text without digits gives.
        c.minField->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        c.minField->setAlignment(Qt::AlignRight);
        aside(c.minField2);
        for (QLabel *text : c.mirrorTexts)
            aside(text);
    }
    const QIcon helpIcon = helpButtonIcon(window()->palette());
    for (QPushButton *help : {ui.buttonHelpAll, ui.buttonHelpWhat, ui.buttonHelpHow, ui.buttonHelpWhen})
        help->setIcon(helpIcon);

    // The time control, whose end of editing sets the schedule's time.
    ui.autoSortTimeControl->setStepper(ui.autoSortTimeStepper);
    ui.autoSortTimeControl->setSelected(0);
    GVLog(5, "in awakeFromNib, new time = %@.\n", ui.autoSortTimeControl->date().toString(Qt::ISODate));
    connect(ui.autoSortTimeControl, &WBTimeControl::controlTextDidEndEditing, this, [](QTime time) {
        if (prefsController)
            prefsController->controlTextDidEndEditing(time);
    });
    connect(ui.autoSortTimeControl, &WBTimeControl::activated, this, &PrefsWindowController::save);
    connect(ui.autoSortTimeStepper, &WBStepper::stepped, this, &PrefsWindowController::setAutoSortTime);

    // The ignored-phrase table: the phrase stretches, the check box column fits its title.
    QTableView *table = ui.ignoredPrefixesTableView;
    if (prefsController)
        table->setModel(prefsController->ignoredPrefixesTable());
    table->verticalHeader()->hide();
    // Rows as high as a line of text with room for its editor, not the style's roomier default.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 10);
    m_phraseDelegate = new PhraseDelegate(table);
    table->setItemDelegateForColumn(IgnoredPrefixesTable::kPhraseColumn, m_phraseDelegate);
    table->setItemDelegateForColumn(IgnoredPrefixesTable::kTrailingSpaceColumn, new CenteredCheckBoxDelegate(table));
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    if (QItemSelectionModel *selection = table->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, &PrefsWindowController::updateDeleteButton);
    if (QAbstractItemModel *model = table->model()) {
        // A reset or a removal can take the selection with it without a word from the selection.
        connect(model, &QAbstractItemModel::modelReset, this, &PrefsWindowController::updateDeleteButton);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &PrefsWindowController::updateDeleteButton);
    }
    updateDeleteButton();
    GVLog(5, "in awakeFromNib, new time = %@.\n", ui.autoSortTimeControl->date().toString(Qt::ISODate));

    // The controls' actions. Only what the user does is an action (clicked, not toggled).
    connect(ui.sortByRadioButtons, &QButtonGroup::idClicked, this, &PrefsWindowController::setSortByPref);
    connect(ui.subfoldersAtTopRadioButtons, &QButtonGroup::idClicked, this,
            &PrefsWindowController::setSubfoldersAtTopPref);
    connect(ui.ignorePrefixesCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setFilterIgnoredPrefixesPref);
    connect(ui.checkboxIgnoreDupesInDifferentCollections, &QCheckBox::clicked, this,
            &PrefsWindowController::setIgnoreDupesInDifferentCollectionsPref);
    connect(ui.sortNumbersByValueCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setSortNumbersByValuePref);
    connect(ui.sortByLanguageCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setSortByLanguagePref);
    connect(ui.checkboxDupesMatchSimilar, &QCheckBox::clicked, this, &PrefsWindowController::setDupesMatchSimilarPref);
    connect(ui.fieldDupesIgnoredParameters, &QLineEdit::textEdited, this,
            &PrefsWindowController::setDupesIgnoredParametersPref);
    connect(ui.sortEverythingRadioButtons, &QButtonGroup::idClicked, this, &PrefsWindowController::setEverything);
    connect(ui.sortCollectionsCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setSortCollections);
    connect(ui.sortBarCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setSortBar);
    connect(ui.sortMenuCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setSortMenu);
    connect(ui.sortOthersCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setSortOthers);
    connect(ui.sortBarAllRadioButtons, &QButtonGroup::idClicked, this, &PrefsWindowController::setBarAll);
    connect(ui.sortMenuAllRadioButtons, &QButtonGroup::idClicked, this, &PrefsWindowController::setMenuAll);
    connect(ui.sortOthersAllRadioButtons, &QButtonGroup::idClicked, this, &PrefsWindowController::setOthersAll);
    // valueChanged also follows updateWindow's filling, which m_updatingWindow tells apart.
    connect(ui.barMinField, &QSpinBox::valueChanged, this, &PrefsWindowController::setBarMin);
    connect(ui.menuMinField, &QSpinBox::valueChanged, this, &PrefsWindowController::setMenuMin);
    connect(ui.othersMinField, &QSpinBox::valueChanged, this, &PrefsWindowController::setOthersMin);
    connect(ui.sortOnLaunchCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setSortOnLaunchPref);
    connect(ui.analyzeCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setAnalyzePref);
    connect(ui.autoSortCheckbox, &QCheckBox::clicked, this, &PrefsWindowController::setAutoSortPref);
    connect(ui.autoSortVerbosityRadioButtons, &QButtonGroup::idClicked, this,
            &PrefsWindowController::setAutoSortVerbosityPref);

    connect(ui.buttonSave, &QPushButton::clicked, this, &PrefsWindowController::save);
    connect(ui.buttonCancel, &QPushButton::clicked, this, &PrefsWindowController::cancel);
    connect(ui.buttonHelpAll, &QPushButton::clicked, this, &PrefsWindowController::helpPrefs);
    connect(ui.buttonHelpWhat, &QPushButton::clicked, this, &PrefsWindowController::helpPrefsWhat);
    connect(ui.buttonHelpHow, &QPushButton::clicked, this, &PrefsWindowController::helpPrefsHow);
    connect(ui.buttonHelpWhen, &QPushButton::clicked, this, &PrefsWindowController::helpPrefsWhen);
    connect(ui.buttonAddNew, &QPushButton::clicked, this, &PrefsWindowController::addNew);
    connect(ui.buttonDeleteSelected, &QPushButton::clicked, this, &PrefsWindowController::deleteSelected);

    // The keyboard equivalents that the Command-key titles announce.
    const auto shortcut = [this](const QKeySequence &keys, const std::function<void()> &action) {
        auto *s = new QShortcut(keys, window());
        s->setObjectName(QStringLiteral("shortcut ") + keys.toString(QKeySequence::PortableText));
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { helpForVisiblePart(); });
    // Add New shows the table wherever the user is; a row is deleted only where it can be seen.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { addNew(); });
    const auto deleteInView = [this] {
        if (m_ui->ignoredPrefixesTableView->isVisible())
            deleteSelected();
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace), deleteInView);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), deleteInView);

    setActionsNotModified();
}

void PrefsWindowController::closedWithoutSaving()
{
    if (m_saving)
        return;
    GVLog(5, "Preferences window closed without saving.\n");
    // Nothing of what was changed in the window holds: every setting as it was when it opened.
    if (prefsController && m_settingsAtOpen) {
        prefsController->restoreSettings(*m_settingsAtOpen);
        m_settingsAtOpen.reset();
    }
#ifndef Q_OS_MACOS
    // Where applications live in their windows, the results window is the main one (closing it
    // quits): come back to it rather than leave the application running with no window at all.
    // Once back in the event loop, so that a command that closed this window (a sort opening its
    // progress window) shows what it shows first.
    QTimer::singleShot(0, this, [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool oneShows = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) {
            return w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
        });
        if (!oneShows && resultsController)
            resultsController->showResults();
    });
#endif
}

PrefsWindowController::CollectionControls PrefsWindowController::collection(int which) const
{
    const Ui::PrefsWindow &ui = *m_ui;
    switch (which) {
    case kBar:
        return {ui.sortBarCheckbox, ui.sortBarAllRadioButtons, ui.barMinField, ui.barMinField2,
                {ui.barMinTextBefore, ui.barMinTextAfter}};
    case kMenu:
        return {ui.sortMenuCheckbox, ui.sortMenuAllRadioButtons, ui.menuMinField, ui.menuMinField2,
                {ui.menuMinTextBefore, ui.menuMinTextAfter}};
    default:
        return {ui.sortOthersCheckbox, ui.sortOthersAllRadioButtons, ui.othersMinField, ui.othersMinField2,
                {ui.othersMinTextBefore, ui.othersMinTextAfter}};
    }
}

int PrefsWindowController::verbosityChoiceFor(int verbosity)
{
    // The results window's thresholds: never shown up to 3, shown when duplicates were found from
    // 4 to 7, always shown above.
    if (verbosity <= 3)
        return kVerbosityQuiet;
    if (verbosity <= 7)
        return kVerbosityWhenDuplicates;
    return kVerbosityAlways;
}

void PrefsWindowController::selectTag(QButtonGroup *group, int tag)
{
    if (QAbstractButton *button = group->button(tag)) {
        button->setChecked(true);
        return;
    }
    // No choice has the tag: none is shown selected.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

void PrefsWindowController::setGroupEnabled(QButtonGroup *group, bool enabled)
{
    for (QAbstractButton *button : group->buttons())
        button->setEnabled(enabled);
}

// ---- showing the settings -------------------------------------------------------------------

void PrefsWindowController::openPrefsWindow()
{
    if (resultsController)
        resultsController->close();
    // What Cancel puts back: every setting as it is when the window opens.
    if (prefsController && !isVisible())
        m_settingsAtOpen = prefsController->snapshotSettings();
    m_rebuildPhraseRows = true;
    showWindow();
    updateWindow();
}

void PrefsWindowController::updateWindow()
{
    window();
    GVLog(5, "Updating window\n");
    Ui::PrefsWindow &ui = *m_ui;
    m_updatingWindow = true;
    selectTag(ui.sortByRadioButtons, gSortBy);
    selectTag(ui.subfoldersAtTopRadioButtons, gPutFoldersAtTop ? kTagOn : kTagOff);
    ui.checkboxIgnoreDupesInDifferentCollections->setChecked(gIgnoreDupesInDifferentCollections);
    ui.checkboxDupesMatchSimilar->setChecked(gDupesMatchSimilar);
    // The list as the user types it stays as typed while it says the same.
    if (parameterNames(ui.fieldDupesIgnoredParameters->text()) != gDupesIgnoredParameters) {
        ui.fieldDupesIgnoredParameters->setText(gDupesIgnoredParameters.join(QStringLiteral(", ")));
        ui.fieldDupesIgnoredParameters->setCursorPosition(0); // the list from its start
    }
    ui.ignorePrefixesCheckbox->setChecked(gFilterIgnoredPrefixes);
    ui.sortNumbersByValueCheckbox->setChecked(gSortNumbersByValue);
    ui.sortByLanguageCheckbox->setChecked(gSortByLanguage);

    const int levels[] = {gBookmarksBarMinLevel, gBookmarksMenuMinLevel, gBookmarksOthersMinLevel};
    for (int which : {kBar, kMenu, kOthers}) {
        const CollectionControls c = collection(which);
        c.minField->setValue(levels[which]);
        c.minField2->setText(QString::number(levels[which]));
    }
    ui.sortCollectionsCheckbox->setChecked(gSortCollectionsTop);
    ui.sortBarCheckbox->setChecked(gSortBookmarksBar);
    ui.sortMenuCheckbox->setChecked(gSortBookmarksMenu);
    ui.sortOthersCheckbox->setChecked(gSortBookmarksOthers);

    const bool everything = prefsController && prefsController->sortEverything;
    selectTag(ui.sortEverythingRadioButtons, everything ? kTagOn : kTagOff);
    if (prefsController) {
        selectTag(ui.sortBarAllRadioButtons, prefsController->barAll ? kTagOn : kTagOff);
        selectTag(ui.sortMenuAllRadioButtons, prefsController->menuAll ? kTagOn : kTagOff);
        selectTag(ui.sortOthersAllRadioButtons, prefsController->othersAll ? kTagOn : kTagOff);
    }

    ui.sortOnLaunchCheckbox->setChecked(gSortOnLaunch);
    ui.analyzeCheckbox->setChecked(gAlwaysAnalyzeAfterSort);
    ui.autoSortCheckbox->setChecked(gAutoSort);
    selectTag(ui.autoSortVerbosityRadioButtons, verbosityChoiceFor(gAutoSortVerbosity));

    ui.autoSortTimeControl->setDate(autoSortDate(gAutoSortHour, gAutoSortMinute));
    // The stepper acts on the selected field: give it that field's new value.
    ui.autoSortTimeControl->setSelected(ui.autoSortTimeControl->selected());

    // The table's edits are the user's: the rows are rebuilt when the window opens or when the
    // list changed under them, never because another control changed.
    if (prefsController && (m_rebuildPhraseRows || prefsController->ignoredPrefixesChangedSinceSync())) {
        prefsController->syncIgnoredPrefixesToView(gIgnoredPrefixes);
        prefsController->reloadIgnoredPrefixesInView();
    }
    m_rebuildPhraseRows = false;
    m_updatingWindow = false;
    updateGrayouts();
}

void PrefsWindowController::updateGrayouts()
{
    window();
    GVLog(5, "updating grayouts...\n");
    Ui::PrefsWindow &ui = *m_ui;

    // Everything managed here starts enabled.
    QList<QWidget *> managed{ui.checkboxIgnoreDupesInDifferentCollections,
                             ui.ignorePrefixesCheckbox,
                             ui.sortCollectionsCheckbox,
                             ui.textWithinEachFolderSortMixedOrSep,
                             ui.textAtTheTopLevel,
                             ui.textDownInsideMyCollections,
                             ui.sortOnLaunchCheckbox,
                             ui.analyzeCheckbox,
                             ui.textAutoSortVerbosity};
    for (int which : {kBar, kMenu, kOthers}) {
        const CollectionControls c = collection(which);
        managed << c.sortCheckbox << c.minField << c.minField2;
        setGroupEnabled(c.allRadioButtons, true);
    }
    for (QWidget *w : std::as_const(managed))
        w->setEnabled(true);
    setGroupEnabled(ui.subfoldersAtTopRadioButtons, true);
    setGroupEnabled(ui.autoSortVerbosityRadioButtons, true);

    // Sorting by address or domain always puts folders first and ignores no words.
    if (gSortBy == kSortByURL || gSortBy == kSortByDomainHostPath) {
        setGroupEnabled(ui.subfoldersAtTopRadioButtons, false);
        ui.textWithinEachFolderSortMixedOrSep->setEnabled(false);
        ui.ignorePrefixesCheckbox->setEnabled(false);
    }

    const bool everything = prefsController && prefsController->sortEverything;
    if (everything) {
        ui.sortCollectionsCheckbox->setEnabled(false);
        ui.textAtTheTopLevel->setEnabled(false);
        ui.textDownInsideMyCollections->setEnabled(false);
        for (int which : {kBar, kMenu, kOthers}) {
            const CollectionControls c = collection(which);
            c.sortCheckbox->setEnabled(false);
            setGroupEnabled(c.allRadioButtons, false);
            c.minField->setEnabled(false);
            c.minField2->setEnabled(false);
        }
    } else if (prefsController) {
        const bool sorted[] = {gSortBookmarksBar, gSortBookmarksMenu, gSortBookmarksOthers};
        const bool all[] = {prefsController->barAll, prefsController->menuAll, prefsController->othersAll};
        for (int which : {kBar, kMenu, kOthers}) {
            const CollectionControls c = collection(which);
            if (!sorted[which])
                setGroupEnabled(c.allRadioButtons, false);
            if (!sorted[which] || all[which]) {
                c.minField->setEnabled(false);
                c.minField2->setEnabled(false);
            }
        }
    }

    if (!gAutoSort) {
        setGroupEnabled(ui.autoSortVerbosityRadioButtons, false);
        ui.textAutoSortVerbosity->setEnabled(false);
    } else {
        // The scheduled run is a launch that sorts; above verbosity 3 it also analyses.
        ui.sortOnLaunchCheckbox->setEnabled(false);
        if (gAutoSortVerbosity > 3)
            ui.analyzeCheckbox->setEnabled(false);
    }

    // The parameters matter only to similar addresses.
    ui.textDupesIgnoredParameters->setEnabled(gDupesMatchSimilar);
    ui.fieldDupesIgnoredParameters->setEnabled(gDupesMatchSimilar);

    // The mirrors' sentences read with their numbers.
    for (int which : {kBar, kMenu, kOthers}) {
        const CollectionControls c = collection(which);
        for (QLabel *text : c.mirrorTexts)
            text->setEnabled(c.minField2->isEnabled());
    }
}

// ---- the control actions ------------------------------------------------------------------

void PrefsWindowController::setSortByPref()
{
    gSortBy = m_ui->sortByRadioButtons->checkedId();
    if (prefsController)
        prefsController->setDependentPrefsConsistently();
}

void PrefsWindowController::setSubfoldersAtTopPref()
{
    gPutFoldersAtTop = m_ui->subfoldersAtTopRadioButtons->checkedId() != 0;
}

void PrefsWindowController::setFilterIgnoredPrefixesPref()
{
    gFilterIgnoredPrefixes = m_ui->ignorePrefixesCheckbox->isChecked();
    updateGrayouts();
}

void PrefsWindowController::setIgnoreDupesInDifferentCollectionsPref()
{
    gIgnoreDupesInDifferentCollections = m_ui->checkboxIgnoreDupesInDifferentCollections->isChecked();
}

void PrefsWindowController::setSortNumbersByValuePref()
{
    gSortNumbersByValue = m_ui->sortNumbersByValueCheckbox->isChecked();
    GVLog(5, "Set gSortNumbersByValue to %i", gSortNumbersByValue);
}

void PrefsWindowController::setSortByLanguagePref()
{
    gSortByLanguage = m_ui->sortByLanguageCheckbox->isChecked();
    GVLog(5, "Set gSortByLanguage to %i", gSortByLanguage);
}

void PrefsWindowController::setDupesMatchSimilarPref()
{
    gDupesMatchSimilar = m_ui->checkboxDupesMatchSimilar->isChecked();
    updateGrayouts();
}

void PrefsWindowController::setDupesIgnoredParametersPref()
{
    gDupesIgnoredParameters = parameterNames(m_ui->fieldDupesIgnoredParameters->text());
}

QStringList PrefsWindowController::parameterNames(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

void PrefsWindowController::setEverything()
{
    const int tag = m_ui->sortEverythingRadioButtons->checkedId();
    GVLog(5, "Read sortEverythingRadioButtons = %i.\n", tag);
    if (!prefsController)
        return;
    prefsController->sortEverything = tag != 0;
    prefsController->setDependentPrefsConsistently();
}

void PrefsWindowController::setSortCollections()
{
    gSortCollectionsTop = m_ui->sortCollectionsCheckbox->isChecked();
    updateGrayouts();
}

void PrefsWindowController::setSortBar()
{
    gSortBookmarksBar = m_ui->sortBarCheckbox->isChecked();
    updateGrayouts();
}

void PrefsWindowController::setSortMenu()
{
    gSortBookmarksMenu = m_ui->sortMenuCheckbox->isChecked();
    updateGrayouts();
}

void PrefsWindowController::setSortOthers()
{
    gSortBookmarksOthers = m_ui->sortOthersCheckbox->isChecked();
    updateGrayouts();
}

void PrefsWindowController::setCollectionAll(int which, bool &allFlag, int &minLevel)
{
    allFlag = collection(which).allRadioButtons->checkedId() != 0;
    if (!allFlag)
        minLevel = 1;
    if (prefsController)
        prefsController->setDependentPrefsConsistently();
}

void PrefsWindowController::setBarAll()
{
    if (prefsController)
        setCollectionAll(kBar, prefsController->barAll, gBookmarksBarMinLevel);
}

void PrefsWindowController::setMenuAll()
{
    if (prefsController)
        setCollectionAll(kMenu, prefsController->menuAll, gBookmarksMenuMinLevel);
}

void PrefsWindowController::setOthersAll()
{
    if (prefsController)
        setCollectionAll(kOthers, prefsController->othersAll, gBookmarksOthersMinLevel);
}

void PrefsWindowController::setCollectionMin(int which, int &minLevel)
{
    if (m_updatingWindow)
        return;
    const CollectionControls c = collection(which);
    minLevel = c.minField->value();
    c.minField2->setText(QString::number(minLevel));
}

void PrefsWindowController::setBarMin() { setCollectionMin(kBar, gBookmarksBarMinLevel); }

void PrefsWindowController::setMenuMin() { setCollectionMin(kMenu, gBookmarksMenuMinLevel); }

void PrefsWindowController::setOthersMin() { setCollectionMin(kOthers, gBookmarksOthersMinLevel); }

void PrefsWindowController::setSortOnLaunchPref()
{
    gSortOnLaunch = m_ui->sortOnLaunchCheckbox->isChecked();
    GVLog(5, "Set gSortOnLaunch to %i", gSortOnLaunch);
}

void PrefsWindowController::setAnalyzePref()
{
    gAlwaysAnalyzeAfterSort = m_ui->analyzeCheckbox->isChecked();
    GVLog(5, "Set gAlwaysAnalyzeAfterSort to %i", gAlwaysAnalyzeAfterSort);
}

void PrefsWindowController::setAutoSortPref()
{
    gAutoSort = m_ui->autoSortCheckbox->isChecked();
    if (prefsController)
        prefsController->setDependentPrefsConsistently();
}

void PrefsWindowController::setAutoSortVerbosityPref()
{
    gAutoSortVerbosity = m_ui->autoSortVerbosityRadioButtons->checkedId();
    GVLog(5, "Read in autoSortVerbosityRadioButtons = %i.\n", gAutoSortVerbosity);
    if (prefsController)
        prefsController->setDependentPrefsConsistently();
    updateGrayouts();
}

void PrefsWindowController::setAutoSortTime(int value)
{
    WBTimeControl *control = m_ui->autoSortTimeControl;
    const int part = control->selected();
    if (part == 1)
        control->setMinute(value);
    else if (part == 0)
        control->setHour(value);
    if (prefsController)
        prefsController->setAutoSortTime(part, value);
}

// ---- the buttons --------------------------------------------------------------------------

void PrefsWindowController::commitTableEditing()
{
    QTableView *table = m_ui->ignoredPrefixesTableView;
    const QModelIndex current = table->currentIndex();
    if (QWidget *editor = table->indexWidget(current)) {
        QAbstractItemDelegate *delegate = table->itemDelegateForIndex(current);
        Q_EMIT delegate->commitData(editor);
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (m_phraseDelegate)
        m_phraseDelegate->removePendingRow();
}

void PrefsWindowController::save()
{
    if (!prefsController)
        return;
    Ui::PrefsWindow &ui = *m_ui;
    // What is being typed counts, in the table as in the level fields and the time control. (The
    // table first: its rows are what gets stored.)
    commitTableEditing();
    for (int which : {kBar, kMenu, kOthers})
        collection(which).minField->interpretText();
    prefsController->syncIgnoredPrefixesFromView();
    GVLog(5, "in savePrefsAndReSort, new time = %@.\n", ui.autoSortTimeControl->date().toString(Qt::ISODate));
    ui.autoSortTimeControl->commitEditing();
    prefsController->controlTextDidEndEditing(ui.autoSortTimeControl->time());
    GVLog(5, "in SavePrefsAndReSort, new autoSortTime = %i:%i.\n", gAutoSortHour, gAutoSortMinute);
    GVLog(5, "Closing prefs window...\n");
    m_saving = true;
    close();
    m_saving = false;

    QString error;
    if (!prefsController->saveToFile(&error)) {
        GVLog(3, "The preferences were not all saved: %@\n", error);
        runCriticalAlert(QStringLiteral("Could Not Save Preferences!"), QStringLiteral("Prefs save failed warning"),
                         QString(), QString(), 1, error);
    }
    if (resultsController)
        resultsController->showResults();
}

void PrefsWindowController::cancel() { close(); }

void PrefsWindowController::helpPrefs() { openHelpPage(QStringLiteral("Preferences.html")); }

void PrefsWindowController::helpPrefsWhat() { openHelpPage(QStringLiteral("PrefsWhat.html")); }

void PrefsWindowController::helpPrefsHow() { openHelpPage(QStringLiteral("PrefsHow.html")); }

void PrefsWindowController::helpPrefsWhen() { openHelpPage(QStringLiteral("PrefsWhen.html")); }

void PrefsWindowController::helpForVisiblePart()
{
    QWidget *part = m_ui->sections->currentWidget();
    if (part == m_ui->whatTab)
        helpPrefsWhat();
    else if (part == m_ui->howTab)
        helpPrefsHow();
    else if (part == m_ui->whenTab)
        helpPrefsWhen();
    else
        helpPrefs();
}

void PrefsWindowController::addNew()
{
    if (!prefsController)
        return;
    commitTableEditing();
    const QModelIndex added = prefsController->addNew();
    QTableView *table = m_ui->ignoredPrefixesTableView;
    m_ui->sections->setCurrentWidget(m_ui->howTab);
    table->setFocus(Qt::OtherFocusReason);
    table->selectionModel()->setCurrentIndex(added, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(added);
    // The editor opens with its whole text selected: typing replaces the placeholder.
    table->edit(added);
}

void PrefsWindowController::deleteSelected()
{
    if (!prefsController)
        return;
    commitTableEditing();
    QTableView *table = m_ui->ignoredPrefixesTableView;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    prefsController->deleteSelected(rows.isEmpty() ? -1 : rows.first().row());
    updateDeleteButton();
}

void PrefsWindowController::updateDeleteButton()
{
    const QItemSelectionModel *selection = m_ui->ignoredPrefixesTableView->selectionModel();
    m_ui->buttonDeleteSelected->setEnabled(selection && selection->hasSelection());
}

// ---- the Command-key titles ---------------------------------------------------------------

void PrefsWindowController::setActionsNotModified()
{
    window();
    for (QPushButton *help : {m_ui->buttonHelpAll, m_ui->buttonHelpWhat, m_ui->buttonHelpHow, m_ui->buttonHelpWhen})
        help->setText(L("Help"));
    m_ui->buttonAddNew->setText(L("Add New"));
    m_ui->buttonDeleteSelected->setText(L("Delete Selected"));
}

void PrefsWindowController::setActionsModifiedCommandKey()
{
    window();
    for (QPushButton *help : {m_ui->buttonHelpAll, m_ui->buttonHelpWhat, m_ui->buttonHelpHow, m_ui->buttonHelpWhen})
        help->setText(platformShortcutTitle(L("Help cmd-L")));
    m_ui->buttonAddNew->setText(platformShortcutTitle(L("Add New cmd-downArrow")));
    m_ui->buttonDeleteSelected->setText(platformShortcutTitle(L("Delete Selected cmd-del")));
}

void PrefsWindowController::flagsChanged(bool commandKeyDown)
{
    if (commandKeyDown)
        setActionsModifiedCommandKey();
    else
        setActionsNotModified();
}

} // namespace tidybook
