#pragma once

#include "ui/WindowController.h"

namespace tidybook {

// The "PrefsWindow" window (a plain placeholder until its layout is built).
class PrefsWindowController final : public WindowController
{
    Q_OBJECT

public:
    explicit PrefsWindowController(QObject *parent = nullptr);

    // Closes the results window, shows this window and refreshes it from the settings.
    void openPrefsWindow();

protected:
    std::unique_ptr<QWidget> loadWindow() override;
};

extern PrefsWindowController *prefsWindowController;

} // namespace tidybook
