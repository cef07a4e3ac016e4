/*
 * Shared test helpers: file and fixture I/O that records a non-fatal gtest failure instead of
 * stopping, scope guards that replace a process-wide hook (log sink and gLogging, string table,
 * alert presenter) while they live, and a runner that starts the built executable as a child
 * process. Each guard installs itself when built and installs nullptr when destroyed, not the hook
 * it replaced, so only one guard of each kind should be alive at a time.
 */
#include "TestSupport.h"

#include "platform/Log.h"
#include "platform/Strings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace tidybook::test {

QString fixturesFolder() { return QStringLiteral(TIDYBOOK_FIXTURES_DIR); }

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A failed open is recorded but does not end the test; readAll on the unopened file then
    // yields an empty array.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate drops any longer old content, a short write counts as a failure, and the || skips
    // the write when opening failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray readFixture(const QString &name) { return readFile(fixturesFolder() + u'/' + name); }

QString copyFixture(const QString &name, const QString &folder)
{
    // Only the last path part names the copy: fixture "sub/a.html" lands at folder/a.html.
    const QString target = folder + u'/' + QFileInfo(name).fileName();
    writeFile(target, readFixture(name));
    return target;
}

QString testHome() { return QDir::homePath(); }

LogCapture::LogCapture(int level) : m_previousLevel(gLogging)
{
    gLogging = level;
    setLogSink([this](const QByteArray &record) { m_records << QString::fromUtf8(record); });
}

LogCapture::~LogCapture()
{
    // The sink's lambda captures this, so the sink is cleared before the object goes away.
    setLogSink(nullptr);
    gLogging = m_previousLevel;
}

QStringList LogCapture::texts() const
{
    QStringList result;
    for (const QString &record : m_records) {
        // "yyyy-MM-dd HH:mm:ss.zzz Name[pid] text"
        const qsizetype close = record.indexOf(QStringLiteral("] "));
        result << (close < 0 ? record : record.mid(close + 2));
    }
    return result;
}

bool LogCapture::contains(const QString &text) const
{
    for (const QString &t : texts())
        if (t.contains(text))
            return true;
    return false;
}

ScopedStringTable::ScopedStringTable(QHash<QString, QString> table) : m_table(std::move(table))
{
    setStringTableForTesting(&m_table);
}

ScopedStringTable::~ScopedStringTable() { setStringTableForTesting(nullptr); }

ScriptedAlerts::ScriptedAlerts(QList<int> answers) : m_answers(std::move(answers)) { attachAlerts(this); }

ScriptedAlerts::~ScriptedAlerts() { attachAlerts(nullptr); }

int ScriptedAlerts::runAlert(const Alert &alert)
{
    m_asked << alert;
    // Once the script is used up, the alert fails the test but still gets its unattendedAnswer, so
    // the code under test can carry on.
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unexpected alert: " << alert.title.toStdString() << " / " << alert.message.toStdString();
        return alert.unattendedAnswer;
    }
    // Answers are used in order: ScriptedAlerts({1, 0}) answers the first alert with 1 and the
    // second with 0.
    return m_answers.takeFirst();
}

QStringList ScriptedAlerts::titles() const
{
    QStringList result;
    for (const Alert &a : m_asked)
        result << a.title;
    return result;
}

QString tidybookExecutable() { return QStringLiteral(TIDYBOOK_EXECUTABLE); }

int runTidybook(const QStringList &args, QByteArray *out, QByteArray *err, const QStringList &extraEnvironment,
                int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : extraEnvironment) {
        // The entry is split at the first '=', so "A=b=c" sets A to "b=c".
        const qsizetype eq = entry.indexOf(u'=');
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(env);
    process.start(tidybookExecutable(), args);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "Tidybook did not start";
        return -1;
    }
    // With stdin closed, a child that reads input sees end of file instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "Tidybook did not finish in time";
        return -1;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace tidybook::test
