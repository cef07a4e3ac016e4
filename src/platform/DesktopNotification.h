#pragma once

#include <QString>

namespace tidybook {

// Shows a short message as a desktop notification where the system has a way to (notify-send,
// when it is installed). Never waits for it and never fails loudly: false when there is no way
// or it could not be started.
bool showDesktopNotification(const QString &title, const QString &text);

} // namespace tidybook
