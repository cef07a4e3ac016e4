#pragma once

#include "ui/WindowController.h"

namespace Ui {
class WelcomeWindow;
}

namespace tidybook {

// The window that greets a first-time user with the application's name and version and leads
// on to the preferences, with or without opening the help first. It keeps the layout's own
// background and does not remember its frame.
class WelcomeController final : public WindowController
{
    Q_OBJECT

public:
    explicit WelcomeController(QObject *parent = nullptr);
    ~WelcomeController() override;

    void setActionsNotModified();
    void setActionsModifiedCommandKey();
    void flagsChanged(bool commandKeyDown) override;

    // Closes this window and opens the preferences.
    void goToEditPrefs();
    // Opens the help book, then the preferences beside it.
    void goToHelp();

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void awakeFromNib() override;
    // The close box leads on to the preferences as Skip It does: a first run must not end up
    // with no window at all.
    void windowWillClose() override;

private:
    const std::unique_ptr<Ui::WelcomeWindow> m_ui;
};

extern WelcomeController *welcomeController;

} // namespace tidybook
