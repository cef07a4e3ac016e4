#include "CrontabGuard.h"
#include "TestSupport.h"

#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

const QString kLaunchPath = QStringLiteral("/opt/Tidy Apps/Tidybook");

// The application's line as this version writes it.
QByteArray appLine(int hour, int minute)
{
    return QByteArray::number(minute) + '\t' + QByteArray::number(hour)
           + "\t*\t*\t*\t\"/opt/Tidy Apps/Tidybook\" --scheduled # tidybook-daily-sort\n";
}

// The line as earlier versions wrote it, without the argument and the marker.
QByteArray oldAppLine(int hour, int minute)
{
    return QByteArray::number(minute) + '\t' + QByteArray::number(hour) + "\t*\t*\t*\t\"/opt/Tidy Apps/Tidybook\"\n";
}

class Crontab : public test::WithSavedCrontab
{
protected:
    void SetUp() override
    {
        test::WithSavedCrontab::SetUp();
        m_prefs = std::make_unique<PrefsController>();
        m_prefs->setLaunchPath(kLaunchPath);
    }

    // Reads the schedule from the crontab, as the launch does.
    void readSchedule()
    {
        ASSERT_TRUE(m_prefs->readCronData());
        m_prefs->parseCronDataToGetOurAutoSortPrefs();
    }

    void saveExpectingSuccess()
    {
        QString error;
        EXPECT_TRUE(m_prefs->saveToFile(&error)) << error.toStdString();
    }

    std::unique_ptr<PrefsController> m_prefs;
};

TEST_F(Crontab, TheScheduleIsReadFromTheApplicationsLineInEitherForm)
{
    for (const QByteArray &line : {appLine(12, 15), oldAppLine(12, 15)}) {
        test::installCrontab("0\t3\t*\t*\t*\t/bin/true\n" + line + "30 4 * * * /bin/true # second\n");
        EXPECT_FALSE(m_prefs->readEachPref()); // the store is empty
        EXPECT_TRUE(gAutoSort);
        EXPECT_EQ(gAutoSortHour, 12);
        EXPECT_EQ(gAutoSortMinute, 15);
        EXPECT_EQ(m_prefs->scheduleLineIsOldForm(), line == oldAppLine(12, 15));
    }
}

// Every save gives back every line that is not the application's as the crontab program listed
// it (blank lines, the user's own jobs in the application's folder, and carriage returns
// included), and puts the one line of the application last; with the schedule off that line is
// simply left out.
TEST_F(Crontab, SavesGiveBackEveryOtherLineAsListed)
{
    const struct
    {
        const char *what;
        QByteArray users;
        QByteArray ours; // the application's lines among them (removed by the save)
    } cases[] = {
        {"blank lines", "\n# jobs\n\n\n0 3 * * * /bin/true\n\n", ""},
        {"a job of the user's in the application's folder", "0\t4\t*\t*\t*\t/home/me/Tidybook/nightly.sh\n", ""},
        {"a quoted job of the user's in the application's folder",
         "0\t4\t*\t*\t*\t\"/home/me/Tidybook/nightly.sh\" --fast\n", ""},
        {"comments, settings and jobs that mention the application",
         "# Tidybook: /Applications/Tidybook.app sorts at noon\n"
         "PATH=/opt/Tidybook/bin:/usr/bin:/bin\n"
         "0 1 * * * /opt/Tidybook/backup.sh\n"
         "0\t2\t*\t*\t1\t\"/opt/Tidybook/weekly\"\n"
         "15 12 * * * /opt/Tidy Apps/Tidybook --scheduled # tidybook-daily-sort\n"
         "   \n",
         ""},
        {"the application's lines of this and earlier versions among the user's",
         "0 3 * * * /bin/true\n\n# after a blank line\n",
         appLine(9, 30) + oldAppLine(8, 0) + "1\t2\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\" 4\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::installCrontab(c.users + c.ours);
        const std::optional<QByteArray> listed = test::userCrontab();
        ASSERT_TRUE(listed);
        const QByteArray usersAsListed = listed->left(listed->size() - c.ours.size());

        gAutoSort = true;
        m_prefs->controlTextDidEndEditing(QTime(6, 5));
        saveExpectingSuccess();
        EXPECT_EQ(test::userCrontab(), usersAsListed + appLine(6, 5));
        readSchedule();
        EXPECT_TRUE(gAutoSort);
        EXPECT_EQ(gAutoSortHour, 6);
        EXPECT_EQ(gAutoSortMinute, 5);

        gAutoSort = false;
        saveExpectingSuccess();
        EXPECT_EQ(test::userCrontab(), usersAsListed);
        readSchedule();
        EXPECT_FALSE(gAutoSort);
        EXPECT_EQ(gAutoSortHour, 0);
        EXPECT_EQ(gAutoSortMinute, 0);
    }
}

TEST_F(Crontab, OfTwoApplicationLinesTheLastDecidesAndASaveLeavesOne)
{
    test::installCrontab(oldAppLine(7, 10) + "0 3 * * * /bin/true\n" + appLine(8, 20));
    readSchedule();
    EXPECT_EQ(gAutoSortHour, 8);
    EXPECT_EQ(gAutoSortMinute, 20);
    saveExpectingSuccess();
    EXPECT_EQ(test::userCrontab(), "0 3 * * * /bin/true\n" + appLine(8, 20));
}

TEST_F(Crontab, ALegacyVerbosityDigitAtTheEndOfTheLineIsRead)
{
    const struct
    {
        QByteArray line;
        int verbosity;
    } cases[] = {
        {"0\t9\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\" 4\n", 4},
        {"0\t9\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\" 4\r\n", 4},
        {"0\t9\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\" 0\n", 5},
        {"0\t9\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\"\n", 5},
        {"0\t9\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\" -\n", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        test::installCrontab(c.line);
        gAutoSortVerbosity = 5;
        readSchedule();
        EXPECT_TRUE(gAutoSort);
        EXPECT_EQ(gAutoSortHour, 9);
        EXPECT_EQ(gAutoSortVerbosity, c.verbosity);
    }

    // Through a whole load: a store from before the verbosity had a key of its own.
    test::installCrontab(cases[0].line);
    PrefsController prefs;
    prefs.setLaunchPath(kLaunchPath);
    prefs.setBooleanPref(QStringLiteral("analyze"), false);
    prefs.readEachPref();
    EXPECT_EQ(gAutoSortVerbosity, 4);
    EXPECT_TRUE(gAlwaysAnalyzeAfterSort);
}

// This system's crontab program lists a carriage return as the two characters "\r". At the end
// of a line that is the carriage return of a line ending written elsewhere: it is given back as
// the byte the user wrote, not as a backslash and an "r".
TEST_F(Crontab, CarriageReturnsAtTheEndsOfLinesAreGivenBackAsTheyWere)
{
    const QByteArray users = "0 3 * * * /bin/true\r\n# note\r\r\n0 4 * * * printf 'a\\rb' >/dev/null\n";
    test::installCrontab(users);
    const std::optional<QByteArray> listed = test::userCrontab();
    ASSERT_TRUE(listed);
    test::installCrontab(users + "45\t23\t*\t*\t*\t\"/opt/Tidy Apps/Tidybook\" 3\r\n");
    readSchedule();
    EXPECT_TRUE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 23);
    EXPECT_EQ(gAutoSortMinute, 45);
    EXPECT_EQ(gAutoSortVerbosity, 3);
    saveExpectingSuccess();
    EXPECT_EQ(m_prefs->cronData(), users + appLine(23, 45)); // what was handed to the crontab program
    EXPECT_EQ(test::userCrontab(), *listed + appLine(23, 45));
}

TEST_F(Crontab, ACrontabLargerThanAPipeBufferIsReadAndRewrittenWhole)
{
    QByteArray users;
    for (int i = 0; users.size() < 150 * 1024; ++i)
        users += "# line " + QByteArray::number(i) + " of a long crontab, padded to about sixty bytes\n"
                 + (i % 50 == 0 ? QByteArray::number(i % 60) + " 4 * * * /bin/true\n" : QByteArray());
    test::installCrontab(users + oldAppLine(5, 0));
    readSchedule();
    EXPECT_EQ(m_prefs->cronData(), users + oldAppLine(5, 0));
    EXPECT_EQ(gAutoSortHour, 5);
    gAutoSortMinute = 59;
    saveExpectingSuccess();
    EXPECT_EQ(test::userCrontab(), users + appLine(5, 59));
}

TEST_F(Crontab, BytesThatAreNotTextSurviveByteForByte)
{
    const QByteArray users = "# caf\xe9 \xff\xfe\x80 na\xefve\n"
                             "0 5 * * * /bin/echo \xc3\x28 \xe9\xe9 >/dev/null\n"
                             "MAILTO=\"r\xf6ot\"\n";
    test::installCrontab(users);
    gAutoSortHour = 1;
    gAutoSortMinute = 2;
    saveExpectingSuccess();
    EXPECT_EQ(test::userCrontab(), users + appLine(1, 2));
}

TEST_F(Crontab, OnlyTheApplicationsOwnDailyJobIsRecognised)
{
    const struct
    {
        QByteArray line;
        bool ours;
    } cases[] = {
        {"/Tidybook", false},
        {"/Tidybook ", false},
        {"15\t12\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\"", true},
        {"15\t12\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\" --args --scheduled # tidybook-daily-sort",
         true},
        {"15\t12\t*\t*\t*\t/usr/bin/env DISPLAY=\":0\" \"/x/y\" --scheduled # tidybook-daily-sort\r", true},
        {"15\t12\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook Helper\"", false},
        {"15\t12\t*\t*\t*\t/usr/bin/open \"/Applications/Tidybook.app\"; rm -f ~/x", false},
        {"15\t12\t*\t*\t*\t/home/me/Tidybook/nightly.sh", false},
        {"15\t12\t*\t*\t*\t\"/home/me/Tidybook/nightly.sh\"", false},
        {"15\t12\t*\t*\t1\t\"/x/y\" --scheduled # tidybook-daily-sort", false},
        {"# 15\t12\t*\t*\t*\t\"/x/y\" --scheduled # tidybook-daily-sort x", false},
        {"15\t12\t*\t*\t*\t\"/home/me/bin/Tidybook\"", true},
        {" 15\t 12\t*\t*\t*\t\"/home/me/bin/Tidybook\"\r", true},
        {"15\t12\t*\t*\t*\t\"/opt/Tidy Apps/Tidybook\"", true},
        {"# 15\t12\t*\t*\t*\t\"/home/me/bin/Tidybook\"", false},
        {"15 12 * * * /home/me/bin/Tidybook", false},
        {"*/5\t*\t*\t*\t*\t/home/me/bin/Tidybook", false},
        {"15\t12\t1\t*\t*\t/home/me/bin/Tidybook", false},
        {"PATH=/opt/Tidybook/bin", false},
        {"15\t12\t*\t*\t*\t\"/home/me/bin/tidybook\"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(m_prefs->isApplicationCrontabLine(c.line), c.ours);
    }
}

TEST_F(Crontab, AnInstallationWithoutTheShortFormInItsPathKeepsOneLine)
{
    m_prefs->setLaunchPath(QStringLiteral("/usr/local/bin/tidy"));
    test::installCrontab("0 3 * * * /bin/true\n");
    for (int save = 0; save < 2; ++save)
        saveExpectingSuccess();
    const QByteArray line = "15\t12\t*\t*\t*\t\"/usr/local/bin/tidy\" --scheduled # tidybook-daily-sort\n";
    EXPECT_EQ(test::userCrontab(), "0 3 * * * /bin/true\n" + line);
    readSchedule();
    EXPECT_TRUE(gAutoSort);
    // A line of an earlier version from this installation is still its own.
    test::installCrontab("0 3 * * * /bin/true\n15\t12\t*\t*\t*\t\"/usr/local/bin/tidy\"\n");
    saveExpectingSuccess();
    EXPECT_EQ(test::userCrontab(), "0 3 * * * /bin/true\n" + line);
}

// What cron does with the command before the shell sees it: "%" ends the command unless a
// backslash escapes it, and that backslash goes.
QByteArray asCronPassesIt(const QByteArray &command)
{
    QByteArray out;
    for (qsizetype i = 0; i < command.size(); ++i) {
        if (command.at(i) == '\\' && i + 1 < command.size() && command.at(i + 1) == '%') {
            out += '%';
            ++i;
        } else if (command.at(i) == '%') {
            break;
        } else {
            out += command.at(i);
        }
    }
    return out;
}

// The line runs exactly the application, tells it that the schedule started it, and hands it
// the display of the session that saved the schedule (so that the daily run can show its
// results there), whatever the characters in the paths.
TEST_F(Crontab, TheLineRunsTheApplicationWithTheArgumentAndTheSessionsDisplay)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("we\"ird $HOME `x` 50% a\\b"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Tidybook");
    const QString marker = dir.filePath(QStringLiteral("ran"));
    test::writeFile(program, "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$*\" \"$DISPLAY\" \"$XAUTHORITY\" > '"
                                 + QFile::encodeName(marker) + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_prefs->setLaunchPath(program);
    const QByteArray authority = QFile::encodeName(folder) + "/.Xauthority \"100%\"";
    const struct
    {
        const char *display;
        QByteArray ran;
    } cases[] = {{nullptr, "--scheduled||\n"}, {":94", "--scheduled|:94|" + authority + '\n'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.display ? c.display : "no display");
        if (c.display) {
            qputenv("DISPLAY", c.display);
            qputenv("XAUTHORITY", authority);
        }
        gAutoSortHour = 4;
        gAutoSortMinute = 3;
        saveExpectingSuccess();
        const std::optional<QByteArray> installed = test::userCrontab();
        ASSERT_TRUE(installed);
        EXPECT_EQ(*installed, m_prefs->applicationCrontabLine());
        qunsetenv("DISPLAY");
        qunsetenv("XAUTHORITY");
        readSchedule();
        EXPECT_TRUE(gAutoSort);
        EXPECT_EQ(gAutoSortHour, 4);
        EXPECT_EQ(gAutoSortMinute, 3);

        // As cron runs it: the command field, through the shell.
        const QByteArray command = installed->split('\t').at(5).chopped(1);
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLocal8Bit(asCronPassesIt(command))});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(test::readFile(marker), c.ran) << command.toStdString();
    }
}

TEST_F(Crontab, APathThatCannotBeWrittenIntoACrontabLeavesItAsItWas)
{
    test::installCrontab("0 3 * * * /bin/true\n");
    m_prefs->setLaunchPath(QStringLiteral("/opt/Tidybook\nrm -rf /"));
    QString error;
    EXPECT_FALSE(m_prefs->saveToFile(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written into a crontab"))) << error.toStdString();
    EXPECT_EQ(test::userCrontab(), QByteArray("0 3 * * * /bin/true\n"));
}

TEST_F(Crontab, AnUnreadableCrontabIsNeverRewritten)
{
    test::installCrontab("0 3 * * * /bin/true\n" + appLine(1, 1));
    m_prefs->setCronCommand(QStringLiteral("/bin/false"));
    const test::LogCapture log(4);
    gAutoSort = false;
    QString error;
    EXPECT_FALSE(m_prefs->saveToFile(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("crontab could not be read"))) << error.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Could not read crontab.")));
    EXPECT_TRUE(log.contains(QStringLiteral("was not rewritten")));
    EXPECT_EQ(test::userCrontab(), "0 3 * * * /bin/true\n" + appLine(1, 1));
    // The settings themselves were still stored.
    int sortBy = -1;
    EXPECT_TRUE(m_prefs->getIntegerPref(sortBy, QStringLiteral("keySortBy")));
}

// A crontab program that hangs when asked for the crontab is stopped after the timeout, says
// so, and its silence never makes a save rewrite the crontab: not at once (the schedule then
// reads as off, which nobody chose), and not later when it answers again.
TEST_F(Crontab, AHangingCrontabIsStoppedAndNeverLeadsToARewrite)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("crontab"));
    const QString hang = dir.filePath(QStringLiteral("hang"));
    test::writeFile(script, "#!/bin/sh\n"
                            "if [ \"$1\" = -l ] && [ -e '" + QFile::encodeName(hang) + "' ]; then exec sleep 30; fi\n"
                            "exec /usr/bin/crontab \"$@\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::writeFile(hang, "");
    const QByteArray before = "0 3 * * * /bin/true\n" + appLine(1, 1);
    test::installCrontab(before);
    m_prefs->setCronCommand(script);
    m_prefs->setCronTimeout(300);

    m_prefs->readEachPref();
    EXPECT_TRUE(m_prefs->cronReadFailed());
    EXPECT_TRUE(m_prefs->cronReadError().contains(QStringLiteral("did not answer within 0.3 seconds")))
        << m_prefs->cronReadError().toStdString();
    EXPECT_FALSE(gAutoSort);
    saveExpectingSuccess(); // the other settings are stored; the unread schedule is not
    EXPECT_EQ(test::userCrontab(), before);

    // A schedule the user sets cannot be saved while the crontab does not answer.
    gAutoSort = true;
    m_prefs->controlTextDidEndEditing(QTime(6, 5));
    QString error;
    EXPECT_FALSE(m_prefs->saveToFile(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("did not answer"))) << error.toStdString();
    EXPECT_EQ(test::userCrontab(), before);

    // Loaded while it hung, saved once it answers: the schedule in the crontab is taken, not
    // removed.
    PrefsController later;
    later.setLaunchPath(kLaunchPath);
    later.setCronCommand(script);
    later.setCronTimeout(300);
    later.readEachPref();
    ASSERT_FALSE(gAutoSort);
    QFile::remove(hang);
    QString laterError;
    EXPECT_TRUE(later.saveToFile(&laterError)) << laterError.toStdString();
    EXPECT_EQ(test::userCrontab(), before);
    EXPECT_TRUE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 1);
    EXPECT_EQ(gAutoSortMinute, 1);
}

TEST_F(Crontab, AFailingInstallIsLoggedWithItsStatusAndErrorText)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("crontab"));
    // It gives up without reading its input, which is larger than a pipe's buffer.
    test::writeFile(script, "#!/bin/sh\n"
                            "if [ \"$1\" = -l ]; then exec /usr/bin/crontab -l; fi\n"
                            "echo 'crontab: disk quota exceeded' >&2\n"
                            "exit 3\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray before = "0 3 * * * /bin/true\n";
    while (before.size() < 200 * 1024)
        before += "# a comment to make the crontab larger than a pipe's buffer\n";
    test::installCrontab(before);
    m_prefs->setCronCommand(script);
    const test::LogCapture log(5);
    QString error;
    EXPECT_FALSE(m_prefs->saveToFile(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("status 3"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("disk quota exceeded")));
    EXPECT_TRUE(log.contains(QStringLiteral("wrote Crontab.  taskResult: 3")));
    EXPECT_TRUE(log.contains(QStringLiteral("disk quota exceeded")));
    EXPECT_EQ(m_prefs->cronData(), before);
    EXPECT_EQ(test::userCrontab(), before);
}

TEST_F(Crontab, NoCrontabIsCreatedWhenThereIsNothingToSchedule)
{
    gAutoSort = false;
    saveExpectingSuccess();
    EXPECT_FALSE(test::userCrontab().has_value());
    readSchedule();
    EXPECT_TRUE(m_prefs->cronData().isEmpty());
}

TEST_F(Crontab, TheTimeControlSetsTheHourOrTheMinute)
{
    gAutoSortHour = 12;
    gAutoSortMinute = 15;
    const struct
    {
        int part;
        int value;
        int hour;
        int minute;
    } cases[] = {{0, 7, 7, 15}, {1, 45, 7, 45}, {2, 3, 7, 45}, {1, 60, 7, 45}, {0, 24, 7, 45}, {0, 0, 0, 45}};
    for (const auto &c : cases) {
        m_prefs->setAutoSortTime(c.part, c.value);
        EXPECT_EQ(gAutoSortHour, c.hour) << c.part << ' ' << c.value;
        EXPECT_EQ(gAutoSortMinute, c.minute) << c.part << ' ' << c.value;
    }
    m_prefs->controlTextDidEndEditing(QTime(23, 59, 58));
    EXPECT_EQ(gAutoSortHour, 23);
    EXPECT_EQ(gAutoSortMinute, 59);
    m_prefs->controlTextDidEndEditing(QTime());
    EXPECT_EQ(gAutoSortHour, 23);
}

} // namespace
