#pragma once

#include <QString>

namespace tidybook {

// What a long operation tells the user while it runs. The engines call it; the progress window
// implements it. With nothing attached the calls still work and show nothing.
class ProgressReporter
{
public:
    virtual ~ProgressReporter() = default;
    virtual void startAndShowLocalizedString(const QString &key) = 0;
    // Switches to counting n items; returns the quanta, n / 100: advance the bar for every
    // item whose index is a multiple of it (only item 0 when it is 0).
    virtual int calcQuantaSetDeterminateWithLimit(int n) = 0;
    virtual void increment() = 0;
    virtual void incrementAndAdjustLimitTo(int m) = 0;
    virtual void stop() = 0;
    // Work without a count goes on (called every few thousand steps of a long loop): a window may
    // show it moving. Nothing else follows from it; with no count the bar has nothing to fill.
    virtual void pulse() {}
};

// The reporter in use: the one attached, or a silent one.
ProgressReporter &progress();
// Attaches a reporter (not owned; nullptr detaches).
void attachProgress(ProgressReporter *reporter);

inline int progressQuanta(int n) { return n / 100; }

} // namespace tidybook
