#pragma once

#include <QDateTime>

namespace tidybook {

// The present moment in local time. Tests fix it with setClockForTesting.
QDateTime currentDateTime();
void setClockForTesting(const QDateTime &fixed); // an invalid QDateTime restores the real clock

// Whole seconds since 1 January 2001 00:00:00 GMT, truncated toward zero.
constexpr qint64 kUnixTimeOf2001 = 978307200;
int secsSince2001(const QDateTime &moment);
QDateTime dateTimeFromSecsSince2001(qint64 secs);

} // namespace tidybook
