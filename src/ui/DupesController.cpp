#include "ui/DupesController.h"

#include <QLabel>

namespace tidybook {

DupesController *dupesController = nullptr;

DupesController::DupesController(QObject *parent) : WindowController(QStringLiteral("DuplicatesWindow"), parent) {}

void DupesController::showFirstActiveDupe() { showWindow(); }

std::unique_ptr<QWidget> DupesController::loadWindow()
{
    auto widget = std::make_unique<QLabel>(QStringLiteral("DuplicatesWindow"));
    widget->resize(480, 320);
    return widget;
}

} // namespace tidybook
