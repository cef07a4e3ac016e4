#pragma once

#include "prefs/PrefsController.h"
#include "ui/WindowController.h"

#include <QList>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QSpinBox;

namespace Ui {
class PrefsWindow;
}

namespace tidybook {

class PhraseDelegate;

// The preferences window: the window half of the preferences, over the model in prefsController.
// Every control changes its setting in memory at once; Save stores them all, rewrites the
// crontab's schedule and shows the results; Cancel (the close box, Escape) puts every setting
// back as it was when the window opened. Controls whose settings the consistency rules decide are disabled while the rules
// decide them. While the Command key (Ctrl on Linux) is held, the buttons with keyboard
// equivalents show them in their titles.
//
// The layout is loaded at launch, before the preferences are; from then on the window follows
// every change of the settings (updateWindow), also while hidden.
class PrefsWindowController final : public WindowController, public PrefsView
{
    Q_OBJECT

public:
    explicit PrefsWindowController(QObject *parent = nullptr);
    ~PrefsWindowController() override;

    // Closes the results window, shows this window and refreshes it from the settings.
    void openPrefsWindow();

    // Shows every setting in its control, then updateGrayouts. The ignored-phrase rows are
    // rebuilt from gIgnoredPrefixes (dropping the table's unsaved edits) only when the window
    // opens or the list changed since the rows were made from it or copied into it.
    void updateWindow() override;
    // Enables every control that depends on other settings, then disables those whose setting
    // is decided by the consistency rules or has no effect under the present settings.
    void updateGrayouts();

    // The control actions: each reads its control and sets its setting; the comment says what
    // follows.
    void setSortByPref();                      // consistency rules
    void setSubfoldersAtTopPref();             // nothing
    void setFilterIgnoredPrefixesPref();       // updateGrayouts
    void setIgnoreDupesInDifferentCollectionsPref(); // nothing
    void setSortNumbersByValuePref();          // nothing
    void setSortByLanguagePref();              // nothing
    void setDupesMatchSimilarPref();           // updateGrayouts
    void setDupesIgnoredParametersPref();      // nothing
    void setEverything();                      // consistency rules
    void setSortCollections();                 // updateGrayouts
    void setSortBar();                         // updateGrayouts
    void setSortMenu();                        // updateGrayouts
    void setSortOthers();                      // updateGrayouts
    // Choosing "from a level" starts the level at 1; then the consistency rules.
    void setBarAll();
    void setMenuAll();
    void setOthersAll();
    // The level field's number (0 when its text is not one), also shown in the second field.
    void setBarMin();
    void setMenuMin();
    void setOthersMin();
    void setSortOnLaunchPref();                // nothing
    void setAnalyzePref();                     // nothing
    void setAutoSortPref();                    // consistency rules
    void setAutoSortVerbosityPref();           // consistency rules, then updateGrayouts
    // The stepper's step: the hour or the minute, whichever the time control has selected.
    void setAutoSortTime(int value);

    // Stores everything: takes the table's rows and the time being typed, closes the window,
    // saves (a failure is told in an alert) and shows the results.
    void save();
    // Closes the window and puts every setting back as it was when the window opened. The close
    // box and Escape do the same.
    void cancel();
    // The help pages of the whole window and of its three parts.
    void helpPrefs();
    void helpPrefsWhat();
    void helpPrefsHow();
    void helpPrefsWhen();
    // The help page of the part in view (the Command-L equivalent).
    void helpForVisiblePart();

    // The ignored-phrase table's buttons. Add New selects the new row and starts editing its
    // phrase with the text selected, so that typing replaces the placeholder. Delete Selected
    // removes the selected row (its button is disabled while no row is selected).
    void addNew();
    void deleteSelected();

    void setActionsNotModified();
    void setActionsModifiedCommandKey();
    void flagsChanged(bool commandKeyDown) override;

    // The verbosity choice (2 quietly, 5 results when duplicates were found, 8 always results)
    // that shows a verbosity: a stored value between two choices shows the one that behaves like it.
    static int verbosityChoiceFor(int verbosity);
    // The parameter names a text lists, separated by commas or blanks.
    static QStringList parameterNames(const QString &text);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void awakeFromNib() override;

private:
    // One of the three collections' rows (bar, menu, others).
    struct CollectionControls
    {
        QCheckBox *sortCheckbox;
        QButtonGroup *allRadioButtons;
        QSpinBox *minField;
        QLabel *minField2;
        QList<QLabel *> mirrorTexts;
    };
    CollectionControls collection(int which) const;

    void setCollectionAll(int which, bool &allFlag, int &minLevel);
    void setCollectionMin(int which, int &minLevel);
    // Ends the editing of a table cell, keeping what was typed (a cleared phrase deletes its row).
    void commitTableEditing();
    void updateDeleteButton();
    // After the window closed other than by Save.
    void closedWithoutSaving();
    static void selectTag(QButtonGroup *group, int tag);
    static void setGroupEnabled(QButtonGroup *group, bool enabled);

    const std::unique_ptr<Ui::PrefsWindow> m_ui;
    // Edits the phrase column (owned by the table).
    PhraseDelegate *m_phraseDelegate = nullptr;
    // True while updateWindow fills the controls, whose change signals then are no actions.
    bool m_updatingWindow = false;
    // True while Save closes the window.
    bool m_saving = false;
    // Every setting as it was when the window opened (while it is open).
    std::optional<PrefsController::SettingsSnapshot> m_settingsAtOpen;
    // The next updateWindow rebuilds the phrase rows (the window is opening).
    bool m_rebuildPhraseRows = true;
};

extern PrefsWindowController *prefsWindowController;

} // namespace tidybook
