/*
 * Hands the engines the progress reporter in use. This is the attached one, or a file-level
 * SilentProgress when none is attached. The silent reporter ignores every call but still computes
 * quanta, so counting loops behave the same with or without a window.
 */
#include "platform/Progress.h"

namespace tidybook {

namespace {

class SilentProgress final : public ProgressReporter
{
public:
    void startAndShowLocalizedString(const QString &) override {}
    // Still answers n / 100, so callers that step by the quanta get the same value as with a
    // window.
    int calcQuantaSetDeterminateWithLimit(int n) override { return progressQuanta(n); }
    void increment() override {}
    void incrementAndAdjustLimitTo(int) override {}
    void stop() override {}
};

SilentProgress gSilent;
// Not owned: a reporter must be detached before it is destroyed, or progress() returns a dangling
// reference.
ProgressReporter *gAttached = nullptr;

} // namespace

ProgressReporter &progress() { return gAttached ? *gAttached : gSilent; }

void attachProgress(ProgressReporter *reporter) { gAttached = reporter; }

} // namespace tidybook
