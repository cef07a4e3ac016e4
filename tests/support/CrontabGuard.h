#pragma once

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace tidybook::test {

// The real crontab of the user running the tests, reached with /usr/bin/crontab directly (not
// through the code under test).
struct CrontabRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};
CrontabRun runCrontab(const QStringList &arguments, const QByteArray &input = QByteArray());
// The user's crontab, or nothing when there is none.
std::optional<QByteArray> userCrontab();
void installCrontab(const QByteArray &text);
void removeCrontab();

// Every test that can read or write the crontab: saves the user's crontab, starts the test with
// none, and puts the saved one back afterwards (removing the test's when the user had none),
// however the test ended. Also starts from the settings' initial values. The test programs that
// use it hold the "crontab" resource lock, so no two of them touch the crontab at once.
class WithSavedCrontab : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    bool m_saved = false;
    std::optional<QByteArray> m_original;
};

} // namespace tidybook::test
