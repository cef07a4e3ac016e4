#pragma once

#include "platform/Alerts.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[';
    for (const QString &s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << ']';
}

namespace tidybook::test {

// The folder of the checked-in fixtures (read only: copy before changing).
QString fixturesFolder();
QByteArray readFixture(const QString &name);
// Copies a fixture into folder and returns the copy's path.
QString copyFixture(const QString &name, const QString &folder);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// The folder that stands in for the user's home during the test process.
QString testHome();

// Collects log records while it lives (and sets gLogging to level).
class LogCapture final
{
public:
    explicit LogCapture(int level = 5);
    ~LogCapture();
    QStringList records() const { return m_records; }
    // The records' texts without their time stamp prefix.
    QStringList texts() const;
    bool contains(const QString &text) const;

private:
    QStringList m_records;
    int m_previousLevel;
};

// Replaces the string table while it lives.
class ScopedStringTable final
{
public:
    explicit ScopedStringTable(QHash<QString, QString> table);
    ~ScopedStringTable();

private:
    QHash<QString, QString> m_table;
};

// Answers alerts from a script while it lives, and records every alert asked.
class ScriptedAlerts final : public AlertPresenter
{
public:
    explicit ScriptedAlerts(QList<int> answers = {});
    ~ScriptedAlerts() override;
    int runAlert(const Alert &alert) override;
    void beep() override { ++m_beeps; }
    void answerNext(int answer) { m_answers << answer; }
    // The titles of the alerts asked, in order.
    QStringList titles() const;
    QList<Alert> asked() const { return m_asked; }
    int beeps() const { return m_beeps; }

private:
    QList<int> m_answers;
    QList<Alert> m_asked;
    int m_beeps = 0;
};

// The built Tidybook executable.
QString tidybookExecutable();

// Runs the built Tidybook executable with the arguments; returns its exit status and fills
// out and err. The environment is the test process's own, plus extra ("NAME=value").
int runTidybook(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr,
                const QStringList &extraEnvironment = {}, int timeoutMs = 120000);

} // namespace tidybook::test
