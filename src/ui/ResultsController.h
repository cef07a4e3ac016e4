#pragma once

#include "ui/WindowController.h"

class QMenuBar;

namespace Ui {
class ResultsWindow;
}

namespace tidybook {

class Dupes;

// The report after each command: whether the bookmarks are sorted and since when, whether they
// changed on disk since, and how many bookmarks and duplicate pairs the last analysis found.
// It is also where an unattended run ends: when the verbosity says there is nothing worth
// showing, asking for the results quits the application.
class ResultsController final : public WindowController
{
    Q_OBJECT

public:
    explicit ResultsController(QObject *parent = nullptr);
    ~ResultsController() override;

    void setWereJustSorted() { m_wereJustSorted = true; }
    bool wereJustSorted() const { return m_wereJustSorted; }

    // Decides whether to show, composes the report and shows the window, or quits.
    void showResults();
    // When the report is printed because there is no display to show it on, also show it as a
    // desktop notification where the system offers one (the daily run whose display is gone).
    void setNotifyWhenPrinted(bool notify) { m_notifyWhenPrinted = notify; }
    // The report as showResults composes it (also printed when running without a display).
    QString composeReport();
    // "Bookmarks file: ~/Library/Safari/Bookmarks.plist"
    static QString bookmarksFileForDisplay();
    // A date in words: "today at 09:30", "yesterday at 23:59", "12 days ago at 08:00".
    static QString easyTalkDateTimeOf(int secsSince2001);

    void updateGrayouts();
    void setActionsNotModified();
    void setActionsModifiedCommandKey();
    void flagsChanged(bool commandKeyDown) override;

    // Actions of the buttons.
    void sort();
    void analyze();
    void fixDupes();
    void quit();
    void openBookmarksFile();
    void previewSort();
    void showChanges();

    // The menu bar lives in this window where menus belong to windows (Linux).
    void setMenuBar(QMenuBar *menuBar);

Q_SIGNALS:
    // After every showing (and after a quiet run's report): the state the report tells changed.
    void resultsShown();

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void awakeFromNib() override;
    void windowWillClose() override;

private:
    const std::unique_ptr<Ui::ResultsWindow> m_ui;
    bool m_wereJustSorted = false;
    bool m_notifyWhenPrinted = false;
};

extern ResultsController *resultsController;

} // namespace tidybook
