/*
 * Runs /usr/bin/crontab as a child process to list, install or remove the user's crontab, turning
 * failures into test failures. WithSavedCrontab uses these helpers to save the crontab, start each
 * test with none, and restore it afterwards.
 */
#include "CrontabGuard.h"

#include "platform/BundleInfo.h"
#include "prefs/Settings.h"

#include <QProcess>

namespace tidybook::test {

CrontabRun runCrontab(const QStringList &arguments, const QByteArray &input)
{
    CrontabRun run;
    QProcess crontab;
    crontab.start(QStringLiteral("/usr/bin/crontab"), arguments);
    // On a start failure or timeout, status stays -1 and out and err stay empty.
    if (!crontab.waitForStarted(10000))
        return run;
    crontab.write(input);
    crontab.closeWriteChannel();
    if (!crontab.waitForFinished(60000)) {
        crontab.kill();
        // Waiting again after kill collects the killed process before returning.
        crontab.waitForFinished();
        return run;
    }
    // A crash counts as -1, so callers never mistake it for exit code 0.
    run.status = crontab.exitStatus() == QProcess::NormalExit ? crontab.exitCode() : -1;
    run.out = crontab.readAllStandardOutput();
    run.err = crontab.readAllStandardError();
    return run;
}

std::optional<QByteArray> userCrontab()
{
    const CrontabRun run = runCrontab({QStringLiteral("-l")});
    if (run.status == 0)
        return run.out;
    // crontab -l reports a missing crontab as an error with this message; that is the normal
    // "none" case, not a failure.
    if (run.err.contains("no crontab for"))
        return std::nullopt;
    ADD_FAILURE() << "crontab -l failed: " << run.err.toStdString();
    return std::nullopt;
}

void installCrontab(const QByteArray &text)
{
    const CrontabRun run = runCrontab({QStringLiteral("-")}, text);
    if (run.status != 0)
        ADD_FAILURE() << "crontab - failed: " << run.err.toStdString();
}

void removeCrontab()
{
    const CrontabRun run = runCrontab({QStringLiteral("-r")});
    if (run.status != 0 && !run.err.contains("no crontab for"))
        ADD_FAILURE() << "crontab -r failed: " << run.err.toStdString();
}

void WithSavedCrontab::SetUp()
{
    resetSettingsForTesting();
    clearBundleInfoOverrides();
    const CrontabRun run = runCrontab({QStringLiteral("-l")});
    if (run.status == 0)
        m_original = run.out;
    else if (!run.err.contains("no crontab for"))
        FAIL() << "cannot save the user's crontab, so the test leaves it alone: " << run.err.toStdString();
    m_saved = true;
    removeCrontab();
}

void WithSavedCrontab::TearDown()
{
    if (!m_saved)
        return;
    if (m_original)
        installCrontab(*m_original);
    else
        removeCrontab();
    // Reads the crontab back to confirm the restore, whether it was put back or removed.
    EXPECT_EQ(userCrontab(), m_original) << "the user's crontab was not restored";
}

} // namespace tidybook::test
