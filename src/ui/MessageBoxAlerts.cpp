/*
 * Builds a QMessageBox from an Alert, runs it to completion and maps the button that ended it back
 * to a number; a headless run never builds a box.
 */
#include "ui/MessageBoxAlerts.h"

#include "ui/WindowController.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace tidybook {

int MessageBoxAlerts::runAlert(const Alert &alert)
{
    if (WindowController::runningHeadless()) {
        std::fprintf(stderr, "Tidybook: %s\n%s\n", qPrintable(alert.title), qPrintable(alert.message));
        return alert.unattendedAnswer;
    }
    QMessageBox box(alert.kind == Kind::Critical ? QMessageBox::Critical : QMessageBox::Information, alert.title,
                    alert.message);
    box.setObjectName(QStringLiteral("alert"));
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton *defaultButton = box.addButton(alert.defaultButton, QMessageBox::AcceptRole);
    defaultButton->setObjectName(QStringLiteral("defaultButton"));
    box.setDefaultButton(defaultButton);
    QPushButton *alternateButton = nullptr;
    if (!alert.alternateButton.isEmpty()) {
        alternateButton = box.addButton(alert.alternateButton, QMessageBox::RejectRole);
        alternateButton->setObjectName(QStringLiteral("alternateButton"));
        box.setEscapeButton(alternateButton);
        // A returnAnswer of 0 moves the default to the alternate button, so Return answers 0.
        if (alert.returnAnswer == 0)
            box.setDefaultButton(alternateButton);
    } else {
        // With a single button, Escape presses it too, so every way out answers 1.
        box.setEscapeButton(defaultButton);
    }
    box.exec();
    // Only a click on the alternate button (or Escape when it exists) gives 0.
    return alternateButton && box.clickedButton() == alternateButton ? 0 : 1;
}

void MessageBoxAlerts::beep() { QApplication::beep(); }

} // namespace tidybook
