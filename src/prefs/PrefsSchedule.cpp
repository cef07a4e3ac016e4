// The daily automatic sort: one line of the user's crontab that launches the application.
#include "prefs/PrefsController.h"

#include "platform/Log.h"
#include "platform/Version.h"
#include "prefs/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTime>

namespace tidybook {

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kFinishTimeoutMs = 60000;

struct ChildResult
{
    bool ran = false;     // started, and exited on its own (not crashed, not timed out)
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString failure;      // why it did not run, when it did not
};

// Runs the crontab program and waits for it. Both output streams are collected while the child
// runs (QProcess reads them during the wait), so a crontab larger than a pipe's buffer cannot
// block it; input, when given, is written while it runs as well.
ChildResult runChild(const QString &program, const QStringList &arguments, const QByteArray *input)
{
    ChildResult result;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The "no crontab for" message is matched below; keep it untranslated.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    child.setProcessEnvironment(environment);
    if (!input)
        child.setStandardInputFile(QProcess::nullDevice());
    child.start(program, arguments);
    if (!child.waitForStarted(kStartTimeoutMs)) {
        result.failure = QStringLiteral("could not start %1: %2").arg(program, child.errorString());
        return result;
    }
    if (input) {
        child.write(*input);
        child.closeWriteChannel();
    }
    if (!child.waitForFinished(kFinishTimeoutMs)) {
        child.kill();
        child.waitForFinished(kStartTimeoutMs);
        result.failure = QStringLiteral("%1 did not finish in time").arg(program);
        return result;
    }
    result.out = child.readAllStandardOutput();
    result.err = child.readAllStandardError();
    if (child.exitStatus() != QProcess::NormalExit) {
        result.failure = QStringLiteral("%1 crashed").arg(program);
        return result;
    }
    result.ran = true;
    result.exitCode = child.exitCode();
    return result;
}

// Crontab text for the log (the bytes themselves are never converted).
QString logText(const QByteArray &bytes) { return QString::fromLocal8Bit(bytes); }

QStringList logLines(const QByteArrayList &lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const QByteArray &line : lines)
        texts << logText(line);
    return texts;
}

// The path as one word of the command that cron hands to the shell: between double quotes,
// with the characters that stay special there (\ " $ `) and cron's own % escaped by a
// backslash. A path with a line break cannot be written into a crontab line at all.
QByteArray cronQuoted(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.contains('\n') || bytes.contains('\r') || bytes.contains('\0'))
        return QByteArray();
    QByteArray quoted = "\"";
    for (const char c : bytes) {
        if (c == '\\' || c == '"' || c == '$' || c == '`' || c == '%')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool isDecimal(const QByteArray &field)
{
    const QByteArray digits = field.trimmed();
    if (digits.isEmpty())
        return false;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int fieldValue(const QByteArray &field) { return cIntValue(QString::fromLatin1(field)); }

} // namespace

QString PrefsController::launchPath() const
{
    if (!m_launchPath.isEmpty())
        return m_launchPath;
    if (!QCoreApplication::instance())
        return QString();
#ifdef Q_OS_MACOS
    // The bundle: .../Tidybook.app/Contents/MacOS/Tidybook
    QDir bundle(QCoreApplication::applicationDirPath());
    if (bundle.cdUp() && bundle.cdUp() && bundle.dirName().endsWith(QLatin1String(".app")))
        return bundle.absolutePath();
#endif
    return QCoreApplication::applicationFilePath();
}

QByteArray PrefsController::launchCommand() const
{
    const QByteArray quoted = cronQuoted(launchPath());
    if (quoted.isEmpty())
        return QByteArray();
#ifdef Q_OS_MACOS
    return "/usr/bin/open " + quoted;
#else
    // No /usr/bin/open here: cron runs the executable itself.
    return quoted;
#endif
}

QByteArray PrefsController::applicationCrontabLine() const
{
    if (gAutoSortMinute < 0 || gAutoSortMinute > 59 || gAutoSortHour < 0 || gAutoSortHour > 23)
        return QByteArray();
    const QByteArray command = launchCommand();
    if (command.isEmpty())
        return QByteArray();
    return QByteArray::number(gAutoSortMinute) + '\t' + QByteArray::number(gAutoSortHour) + "\t*\t*\t*\t" + command
           + '\n';
}

bool PrefsController::isApplicationCrontabLine(const QByteArray &line) const
{
    return isApplicationLine(line, launchCommand());
}

bool PrefsController::isApplicationLine(const QByteArray &line, const QByteArray &command) const
{
    if (line.size() <= cmdLaunchTidybookShortForm.size())
        return false;
    // Our line names the application; a path without the short form is still recognised by
    // the exact command this installation writes, so saves do not pile up copies of it.
    if (!line.contains(cmdLaunchTidybookShortForm) && (command.isEmpty() || !line.contains(command)))
        return false;
    // And it is a daily job as this application writes it: minute, hour, "*", "*", "*" and the
    // command, separated by tabs. The user's comments, variable settings and other jobs that
    // merely mention the name stay theirs.
    const QByteArrayList fields = line.split('\t');
    return fields.size() >= 6 && isDecimal(fields.at(0)) && isDecimal(fields.at(1)) && fields.at(2).trimmed() == "*"
           && fields.at(3).trimmed() == "*" && fields.at(4).trimmed() == "*";
}

bool PrefsController::readCronData()
{
    const ChildResult child = runChild(m_cronCommand, {QStringLiteral("-l")}, nullptr);
    int status = child.ran ? child.exitCode : -1;
    if (child.ran && child.err.contains("no crontab for"))
        status = 0; // no crontab yet: an empty one
    m_cronReadFailed = status != 0;
    if (status == 0) {
        GVLog(5, "Read cron data from file:\n%@", logText(child.out));
        m_cronData = child.out;
        return true;
    }
    GVLog(4, "Could not read crontab.\n");
    GVLog(3, "\"%@ -l\" failed (status %i): %@", m_cronCommand, status,
          child.ran ? logText(child.err).trimmed() : child.failure);
    return false;
}

void PrefsController::parseCronDataToGetOurAutoSortPrefs()
{
    m_crontabLines = m_cronData.split('\n');
    GVLog(5, "Before filtering, the %i crontab lines are:\n%@", m_crontabLines.size(), logLines(m_crontabLines));
    gAutoSort = false;
    gAutoSortHour = 0;
    gAutoSortMinute = 0;
    GVLog(5, "In case we don't find our crontab line, autoSort prefs to: %i at %i:%i with verbosity %i.\n", gAutoSort,
          gAutoSortHour, gAutoSortMinute, gAutoSortVerbosity);
    const QByteArray command = launchCommand();
    for (qsizetype i = 0; i < m_crontabLines.size(); ++i) {
        const QByteArray &line = m_crontabLines.at(i);
        GVLog(5, "Parsed crontab line %i, length %i:\n%@", i, line.size(), logText(line));
        if (!isApplicationLine(line, command))
            continue;
        gAutoSort = true;
        const QByteArrayList fields = line.split('\t');
        gAutoSortMinute = fieldValue(fields.at(0));
        gAutoSortHour = fieldValue(fields.at(1));
        // Earlier versions ended the line with the verbosity digit. A line ending of "\r\n"
        // leaves a carriage return behind the digit, which some crontab programs list as the
        // two characters "\r"; neither hides the digit.
        QByteArray last = fields.last();
        if (last.endsWith('\r'))
            last.chop(1);
        else if (last.endsWith("\\r"))
            last.chop(2);
        if (!last.isEmpty()) {
            const int legacy = fieldValue(last.right(1));
            if (legacy != 0) {
                gAutoSortVerbosity = legacy;
                GVLog(5, "Found legacy autoSortVerbosity in crontab = %i", legacy);
            }
        }
        GVLog(5, "Found autoSort time in crontab = %i:%i", gAutoSortHour, gAutoSortMinute);
    }
}

void PrefsController::parseCronDataForOthersLinesAndCopyThemToCrontabLines()
{
    GVLog(5, "In parseCronDataForOthersLinesAndCopyThemToCrontabLines, about to re-populate the array crontabLines.");
    m_crontabLines = m_cronData.split('\n');
    GVLog(5, "Before filtering, the %i crontab lines are:\n%@", m_crontabLines.size(), logLines(m_crontabLines));
    const QByteArray command = launchCommand();
    for (qsizetype i = m_crontabLines.size() - 1; i >= 0; --i) {
        const QByteArray &line = m_crontabLines.at(i);
        GVLog(5, "Parsing crontab line %i of length %i, which is:\n   %@", i, line.size(), logText(line));
        if (line.isEmpty()) {
            m_crontabLines.removeAt(i);
            GVLog(5, "Removed crontab line %i because it was empty.", i);
        } else if (isApplicationLine(line, command)) {
            m_crontabLines.removeAt(i);
            GVLog(5, "Removed crontab line %i because it was our line, the Tidybook launcher.", i);
        }
    }
    GVLog(5, "parseCronDataForOthersLinesAndCopyThemToCrontabLines will now return");
}

QByteArray PrefsController::composeCrontab(bool *ok, QString *error) const
{
    QByteArray text;
    for (const QByteArray &line : m_crontabLines)
        text += line + '\n';
    *ok = true;
    if (gAutoSort) {
        const QByteArray line = applicationCrontabLine();
        if (line.isEmpty()) {
            *ok = false;
            if (error)
                *error = launchCommand().isEmpty()
                             ? QStringLiteral("the daily sort cannot be scheduled: the path \"%1\" cannot be written into a crontab")
                                   .arg(launchPath())
                             : QStringLiteral("the daily sort cannot be scheduled at %1:%2").arg(gAutoSortHour).arg(gAutoSortMinute);
            return QByteArray();
        }
        text += line;
    }
    return text;
}

bool PrefsController::writeCrontab(QString *error)
{
    bool composed = false;
    QString why;
    const QByteArray text = composeCrontab(&composed, &why);
    if (!composed) {
        GVLog(3, "The crontab was not rewritten: %@.\n", why);
        if (error)
            *error = why;
        return false;
    }
    const ChildResult child = runChild(m_cronCommand, {QStringLiteral("-")}, &text);
    const int status = child.ran ? child.exitCode : -1;
    GVLog(5, "wrote Crontab.  taskResult: %i", status);
    if (status != 0) {
        // crontab installs nothing when it fails, so the old crontab (and cronData) stand.
        const QString detail = child.ran ? logText(child.err).trimmed() : child.failure;
        GVLog(3, "Could not install the new crontab: \"%@ -\" ended with status %i: %@", m_cronCommand, status, detail);
        if (error)
            *error = QStringLiteral("the crontab could not be installed (status %1): %2").arg(status).arg(detail);
        return false;
    }
    m_cronData = text;
    return true;
}

void PrefsController::setAutoSortTime(int selectedPart, int value)
{
    if (selectedPart == 1 && value >= 0 && value <= 59)
        gAutoSortMinute = value;
    else if (selectedPart == 0 && value >= 0 && value <= 23)
        gAutoSortHour = value;
    GVLog(5, "in setAutoSortTime, new autoSortTime = %i:%i.\n", gAutoSortHour, gAutoSortMinute);
}

void PrefsController::controlTextDidEndEditing(const QTime &time)
{
    if (!time.isValid())
        return;
    gAutoSortHour = time.hour();
    gAutoSortMinute = time.minute();
    GVLog(5, "in controlTextDidEndEditing, new autoSortTime = %i:%i.\n", gAutoSortHour, gAutoSortMinute);
}

} // namespace tidybook
