#include "ui/PrefsWindowController.h"

#include <QLabel>

namespace tidybook {

PrefsWindowController *prefsWindowController = nullptr;

PrefsWindowController::PrefsWindowController(QObject *parent) : WindowController(QStringLiteral("PrefsWindow"), parent) {}

void PrefsWindowController::openPrefsWindow() { showWindow(); }

std::unique_ptr<QWidget> PrefsWindowController::loadWindow()
{
    auto widget = std::make_unique<QLabel>(QStringLiteral("PrefsWindow"));
    widget->resize(480, 320);
    return widget;
}

} // namespace tidybook
