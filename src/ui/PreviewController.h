#pragma once

#include "ui/WindowController.h"

#include <memory>

namespace Ui {
class PreviewWindow;
}

namespace tidybook {

class SortChanges;
class ChangedListsModel;
class ListItemsModel;

// Shows what a sort would change (a preview, from which the user can sort) or what the last
// sort changed: every list whose order differs, by its path, and for the list chosen its items
// before and after, the moved ones marked. Nothing is written here.
class PreviewController final : public WindowController
{
    Q_OBJECT

public:
    enum class Mode { Preview, LastSort };

    explicit PreviewController(QObject *parent = nullptr);
    ~PreviewController() override;

    // Shows the changes (shared: the window keeps them while it is open). They refer to the nodes
    // of the tree held now; whatever replaces or writes that tree closes this window first.
    void showChanges(std::shared_ptr<const SortChanges> changes, Mode mode);
    Mode mode() const { return m_mode; }
    const SortChanges *changes() const { return m_changes.get(); }

    // The buttons: Sort (a preview only) closes the window and sorts; Close closes it and shows
    // the results.
    void sort();
    void closeWindow();

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void awakeFromNib() override;
    void windowWillClose() override;
    void windowClosed() override;

private:
    void showList(int row);
    // Lets the changes go (the window closed, or a command is about to change the tree).
    void forgetChanges();

    const std::unique_ptr<Ui::PreviewWindow> m_ui;
    std::shared_ptr<const SortChanges> m_changes;
    Mode m_mode = Mode::Preview;
    ChangedListsModel *m_listsModel = nullptr;
    ListItemsModel *m_itemsModel = nullptr;
};

extern PreviewController *previewController;

} // namespace tidybook
