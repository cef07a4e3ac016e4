/*
 * Gives the present moment, which tests can fix through a file-level QDateTime. Converts between
 * QDateTime and whole seconds counted from 2001, clamped to int.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <climits>

namespace tidybook {

namespace {
// A default QDateTime is invalid, so the real clock is used until a test sets one.
QDateTime gFixedClock;
}

QDateTime currentDateTime() { return gFixedClock.isValid() ? gFixedClock : QDateTime::currentDateTime(); }

void setClockForTesting(const QDateTime &fixed) { gFixedClock = fixed; }

int secsSince2001(const QDateTime &moment)
{
    const qint64 ms = moment.toMSecsSinceEpoch() - kUnixTimeOf2001 * 1000;
    // E.g. -1500 ms gives -1, not -2.
    const qint64 secs = ms / 1000; // C++ division truncates toward zero
    return static_cast<int>(std::clamp<qint64>(secs, INT_MIN, INT_MAX));
}

QDateTime dateTimeFromSecsSince2001(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs + kUnixTimeOf2001); }

} // namespace tidybook
