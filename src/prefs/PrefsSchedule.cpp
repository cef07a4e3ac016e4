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

#include <algorithm>
#include <optional>
#include <utility>

namespace tidybook {

namespace {

constexpr int kStartTimeoutMs = 10000;
// Installing may wait for a lock or a slow disk: given longer than a listing, but never long
// enough to freeze the preferences window for good.
constexpr int kInstallTimeoutMs = 15000;

struct ChildResult
{
    bool ran = false;     // started, and exited on its own (not crashed, not timed out)
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString failure;      // why it did not run, when it did not
};

// Runs the crontab program and waits for it, at most timeoutMs once started (then it is
// killed). Both output streams are collected while the child runs (QProcess reads them during
// the wait), so a crontab larger than a pipe's buffer cannot block it; input, when given, is
// written while it runs as well.
ChildResult runChild(const QString &program, const QStringList &arguments, const QByteArray *input, int timeoutMs)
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
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(kStartTimeoutMs);
        result.failure = QStringLiteral("%1 did not answer within %2 seconds and was stopped")
                             .arg(program)
                             .arg(QString::number(timeoutMs / 1000.0, 'g', 3));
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

// A line as the crontab program listed it, without the carriage return of a CRLF line ending,
// which some crontab programs list as the two characters "\r".
QByteArray withoutCarriageReturn(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    else if (line.endsWith("\\r"))
        line.chop(2);
    return line;
}

// The word between double quotes at the start of text, with its backslash escapes undone, and
// what follows it; nothing when text does not start with a closed quoted word.
std::optional<std::pair<QByteArray, QByteArray>> leadingQuotedWord(const QByteArray &text)
{
    if (!text.startsWith('"'))
        return std::nullopt;
    QByteArray word;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\\' && i + 1 < text.size()) {
            word += text.at(++i);
        } else if (c == '"') {
            return std::make_pair(word, text.mid(i + 1));
        } else {
            word += c;
        }
    }
    return std::nullopt;
}

// What earlier versions could leave after the quoted application: nothing, or a short word
// such as the verbosity digit of the oldest ones.
bool isLegacyTail(const QByteArray &tail)
{
    if (tail.isEmpty())
        return true;
    if (tail.size() > 16 || (tail.at(0) != ' ' && tail.at(0) != '\t'))
        return false;
    for (const char c : tail) {
        const bool allowed = c == ' ' || c == '\t' || c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')
                             || (c >= 'A' && c <= 'Z');
        if (!allowed)
            return false;
    }
    return true;
}

// The environment that a program started by cron needs to show a window in the session that
// saves the schedule, as assignments for /usr/bin/env; empty when there is no display.
QByteArray displayEnvironment()
{
#ifdef Q_OS_MACOS
    return QByteArray();
#else
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()
        && environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return QByteArray();
    QByteArray assignments;
    for (const char *name :
         {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
        const QString value = environment.value(QLatin1String(name));
        const QByteArray quoted = cronQuoted(value);
        if (quoted.isEmpty())
            continue; // unset, or not writable into a crontab line: the run goes without it
        assignments += ' ' + QByteArray(name) + '=' + quoted;
    }
    return assignments.isEmpty() ? QByteArray() : "/usr/bin/env" + assignments + ' ';
#endif
}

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
    return "/usr/bin/open " + quoted + " --args " + kScheduledRunArgument;
#else
    // No /usr/bin/open here: cron runs the executable itself.
    return displayEnvironment() + quoted + ' ' + kScheduledRunArgument;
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
           + ' ' + kCrontabLineMarker + '\n';
}

bool PrefsController::isApplicationCrontabLine(const QByteArray &line) const
{
    return applicationLineForm(line) != LineForm::NotOurs;
}

PrefsController::LineForm PrefsController::applicationLineForm(const QByteArray &listed) const
{
    const QByteArray line = withoutCarriageReturn(listed);
    // A daily job as this application writes it: minute, hour, "*", "*", "*" and the command,
    // separated by tabs. Other jobs, comments and variable settings are the user's.
    const QByteArrayList fields = line.split('\t');
    if (fields.size() < 6 || !isDecimal(fields.at(0)) || !isDecimal(fields.at(1)) || fields.at(2).trimmed() != "*"
        || fields.at(3).trimmed() != "*" || fields.at(4).trimmed() != "*")
        return LineForm::NotOurs;
    const QByteArray command = fields.mid(5).join('\t');
    if (command.endsWith(kCrontabLineMarker))
        return LineForm::Current;

    // The forms that earlier versions wrote, which carry no marker: "/usr/bin/open" with the
    // quoted bundle, or the quoted executable, each perhaps followed by the legacy verbosity.
    // Only what names the application counts: a bundle with the short form in its path, an
    // executable named after the application, or the one this installation launches.
    const QByteArray ownPath = QFile::encodeName(launchPath());
    QByteArray rest = command.trimmed();
    const bool opens = rest.startsWith("/usr/bin/open ");
    if (opens)
        rest = rest.mid(qsizetype(sizeof("/usr/bin/open ") - 1)).trimmed();
    const auto word = leadingQuotedWord(rest);
    if (!word || !isLegacyTail(word->second))
        return LineForm::NotOurs;
    const QByteArray &path = word->first;
    const QByteArray shortForm = cmdLaunchTidybookShortForm;
    const bool namesApplication = opens ? path.contains(shortForm) && (path.endsWith(".app") || path.endsWith(".app/"))
                                        : path.endsWith(shortForm);
    if (namesApplication || (!ownPath.isEmpty() && path == ownPath))
        return LineForm::Old;
    return LineForm::NotOurs;
}

bool PrefsController::readCronData()
{
    const ChildResult child = runChild(m_cronCommand, {QStringLiteral("-l")}, nullptr, m_cronTimeoutMs);
    int status = child.ran ? child.exitCode : -1;
    if (child.ran && child.err.contains("no crontab for"))
        status = 0; // no crontab yet: an empty one
    m_cronReadFailed = status != 0;
    if (status == 0) {
        GVLog(5, "Read cron data from file:\n%@", logText(child.out));
        m_cronData = child.out;
        m_cronDataWasRead = true;
        m_cronReadError.clear();
        return true;
    }
    m_cronReadError = child.ran ? QStringLiteral("\"%1 -l\" failed (status %2): %3")
                                      .arg(m_cronCommand)
                                      .arg(status)
                                      .arg(logText(child.err).trimmed())
                                : child.failure;
    GVLog(4, "Could not read crontab.\n");
    GVLog(3, "%@", m_cronReadError);
    return false;
}

bool PrefsController::readSchedule()
{
    const bool read = readCronData();
    parseCronDataToGetOurAutoSortPrefs();
    // Off at 0:00 because nothing could be read says nothing about the schedule.
    m_scheduleUnknown = !read && !m_cronDataWasRead;
    return read;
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
    m_scheduleLineIsOldForm = false;
    for (qsizetype i = 0; i < m_crontabLines.size(); ++i) {
        const QByteArray &line = m_crontabLines.at(i);
        GVLog(5, "Parsed crontab line %i, length %i:\n%@", i, line.size(), logText(line));
        const LineForm form = applicationLineForm(line);
        if (form == LineForm::NotOurs)
            continue;
        gAutoSort = true;
        m_scheduleLineIsOldForm = form == LineForm::Old;
        // A line ending of "\r\n" leaves a carriage return behind the command, which some
        // crontab programs list as the two characters "\r"; neither hides the digit below.
        const QByteArrayList fields = withoutCarriageReturn(line).split('\t');
        gAutoSortMinute = fieldValue(fields.at(0));
        gAutoSortHour = fieldValue(fields.at(1));
        // The oldest versions ended the line with the verbosity digit.
        const QByteArray &last = fields.last();
        if (form == LineForm::Old && !last.isEmpty()) {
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
    // The line feed that ends the text ends its last line; it starts no further one. Blank lines
    // are the user's and stay.
    if (m_crontabLines.last().isEmpty())
        m_crontabLines.removeLast();
    GVLog(5, "Before filtering, the %i crontab lines are:\n%@", m_crontabLines.size(), logLines(m_crontabLines));
    for (qsizetype i = m_crontabLines.size() - 1; i >= 0; --i) {
        QByteArray &line = m_crontabLines[i];
        GVLog(5, "Parsing crontab line %i of length %i, which is:\n   %@", i, line.size(), logText(line));
        if (isApplicationCrontabLine(line)) {
            m_crontabLines.removeAt(i);
            GVLog(5, "Removed crontab line %i because it was our line, the Tidybook launcher.", i);
            continue;
        }
        // This system's crontab program lists a carriage return as the two characters "\r"
        // (and a typed "\r" the same way). At the end of a line it is the carriage return of a
        // line ending written elsewhere: give it back as the byte the user wrote.
        qsizetype returns = 0;
        while (line.size() >= 2 * (returns + 1) && line.sliced(line.size() - 2 * (returns + 1), 2) == "\\r")
            ++returns;
        if (returns > 0)
            line = line.chopped(2 * returns) + QByteArray(returns, '\r');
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
    const ChildResult child
        = runChild(m_cronCommand, {QStringLiteral("-")}, &text, std::max(m_cronTimeoutMs, kInstallTimeoutMs));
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
