#pragma once

#include "ui/WindowController.h"

namespace tidybook {

// The "WelcomeWindow" window (a plain placeholder until its layout is built).
class WelcomeController final : public WindowController
{
    Q_OBJECT

public:
    explicit WelcomeController(QObject *parent = nullptr);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
};

extern WelcomeController *welcomeController;

} // namespace tidybook
