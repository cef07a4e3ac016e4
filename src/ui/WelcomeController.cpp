#include "ui/WelcomeController.h"

#include <QLabel>

namespace tidybook {

WelcomeController *welcomeController = nullptr;

WelcomeController::WelcomeController(QObject *parent) : WindowController(QStringLiteral("WelcomeWindow"), parent) {}

std::unique_ptr<QWidget> WelcomeController::loadWindow()
{
    auto widget = std::make_unique<QLabel>(QStringLiteral("WelcomeWindow"));
    widget->resize(480, 320);
    return widget;
}

} // namespace tidybook
