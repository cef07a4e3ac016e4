#pragma once

#include "ui/WindowController.h"

class QAbstractButton;
class QKeySequence;
class QLabel;
class QScrollArea;

namespace Ui {
class DuplicatesWindow;
}

namespace tidybook {

// The window that walks the user through the duplicate pairs one at a time: the shared address,
// the folders that hold each copy (drawn as an indented tree), and buttons that record a decision
// about one copy, pass over the pair, step back, start over, delete one copy of every remaining
// pair, save or cancel.
//
// The window keeps no state of its own: the pairs, the decisions and the cursor live in the
// duplicates engine (the global dupes). Nothing in the bookmarks changes until Save, which
// carries the decisions out on the tree, writes the file, analyses again and shows the results.
class DupesController final : public WindowController
{
    Q_OBJECT

public:
    explicit DupesController(QObject *parent = nullptr);
    ~DupesController() override;

    // Finds the first pair still to decide and shows it; with none left, beeps and shows the
    // end-of-pairs message with empty paths. Brings the window to the front.
    void showFirstActiveDupe();

    // Actions of the buttons (and of their keyboard equivalents).
    void delete1();
    void delete2();
    void markAllowed1();
    void markAllowed2();
    void nextPair();
    // Steps back one pair, undoing what was decided there (beeps at the first pair).
    void priorPair();
    // Forgets every decision and every skip, after asking when there are decisions to forget.
    void startOver();
    // After a confirmation that counts the bookmarks it deletes (Cancel is the default): deletes
    // one copy of every remaining pair, the one that "Delete All keeps" does not keep, then saves.
    void deleteAll();
    // After a confirmation that counts them: deletes the later copy of every pair still to decide
    // whose copies are in the same folder. Saves nothing; the pairs left are shown.
    void deleteCopiesInSameFolder();
    // The choice beside Delete All: sets and stores dupesKeep.
    void setDupesKeep();
    // Carries the decisions out, writes the file (keeping the sort time when the file counted as
    // sorted), analyses again and shows the results. When the write is declined or fails, the
    // file is read again and the decisions are lost with the old tree; when that read fails too,
    // the save ends there with no window open.
    void saveAndClose();
    // Forgets the decisions (skip marks stay), shows the results and closes the window.
    void cancel();
    void help();

    void setActionsNotModified();
    void setActionsModifiedCommandKey();
    void flagsChanged(bool commandKeyDown) override;

    // Lets the field take the size of its text, but never less than the scroll view's visible
    // area: a long address or a deep path makes the field larger and the scroll view scrolls.
    static void resizeTextField(QLabel *field, QScrollArea *scrollView);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void awakeFromNib() override;
    // The close box cancels.
    void windowWillClose() override;

private:
    void decide(int which, int disposition);
    // Decides to mark the copy allowed, or says why its title cannot carry the mark.
    void markAllowed(int which);
    // The address field's height: lines of text and a horizontal scroll bar.
    void setAddressLines(int lines);
    void forgetDecisionsAndShowResults();
    void addKeyEquivalent(const QKeySequence &keys, QAbstractButton *button);

    const std::unique_ptr<Ui::DuplicatesWindow> m_ui;
};

extern DupesController *dupesController;

} // namespace tidybook
