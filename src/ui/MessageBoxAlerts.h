#pragma once

#include "platform/Alerts.h"

namespace tidybook {

// Alerts as application-modal message boxes: the default button answers 1, the alternate 0
// (also Escape). Without a display, the question goes to standard error and gets its
// unattended answer.
class MessageBoxAlerts final : public AlertPresenter
{
public:
    int runAlert(const Alert &alert) override;
    void beep() override;
};

} // namespace tidybook
