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

QByteArray appLine(int hour, int minute)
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

TEST_F(Crontab, SaveKeepsTheUserJobsAndPutsOneApplicationLineLast)
{
    test::installCrontab("0\t3\t*\t*\t*\t/bin/true\n\n" + appLine(12, 15) + "\n30 4 * * * /bin/true # second\n");
    EXPECT_FALSE(m_prefs->readEachPref()); // the store is empty
    EXPECT_TRUE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 12);
    EXPECT_EQ(gAutoSortMinute, 15);

    m_prefs->controlTextDidEndEditing(QTime(6, 5));
    saveExpectingSuccess();
    const QByteArray expected = "0\t3\t*\t*\t*\t/bin/true\n30 4 * * * /bin/true # second\n" + appLine(6, 5);
    EXPECT_EQ(test::userCrontab(), expected);
    EXPECT_EQ(m_prefs->cronData(), expected);
}

// Nothing that is not the application's own daily job is taken for it, so comments, settings
// and jobs that merely mention the name survive every save.
TEST_F(Crontab, ScheduleOffRemovesOnlyTheApplicationLine)
{
    const QByteArray users = "# Tidybook: /Applications/Tidybook.app sorts at noon\n"
                             "PATH=/opt/Tidybook/bin:/usr/bin:/bin\n"
                             "0 1 * * * /opt/Tidybook/backup.sh\n"
                             "0\t2\t*\t*\t1\t\"/opt/Tidybook/weekly\"\n"
                             "   \n";
    test::installCrontab(users + appLine(9, 30));
    readSchedule();
    EXPECT_TRUE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 9);
    gAutoSort = false;
    saveExpectingSuccess();
    EXPECT_EQ(test::userCrontab(), users);

    readSchedule();
    EXPECT_FALSE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 0);
    EXPECT_EQ(gAutoSortMinute, 0);
}

TEST_F(Crontab, OfTwoApplicationLinesTheLastDecidesAndASaveLeavesOne)
{
    test::installCrontab(appLine(7, 10) + "0 3 * * * /bin/true\n" + appLine(8, 20));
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

// Some crontab programs list a carriage return as the two characters "\r" (this one does);
// either way the user's lines come back exactly as the crontab program lists them.
TEST_F(Crontab, LinesEndingInCarriageReturnsAreReadAndKeptAsTheyAre)
{
    const QByteArray users = "0 3 * * * /bin/true\r\n# note\r\n";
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
    EXPECT_EQ(test::userCrontab(), *listed + appLine(23, 45));
}

TEST_F(Crontab, ACrontabLargerThanAPipeBufferIsReadAndRewrittenWhole)
{
    QByteArray users;
    for (int i = 0; users.size() < 150 * 1024; ++i)
        users += "# line " + QByteArray::number(i) + " of a long crontab, padded to about sixty bytes\n"
                 + (i % 50 == 0 ? QByteArray::number(i % 60) + " 4 * * * /bin/true\n" : QByteArray());
    test::installCrontab(users + appLine(5, 0));
    readSchedule();
    EXPECT_EQ(m_prefs->cronData(), users + appLine(5, 0));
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
    EXPECT_EQ(test::userCrontab(), "0 3 * * * /bin/true\n15\t12\t*\t*\t*\t\"/usr/local/bin/tidy\"\n");
    readSchedule();
    EXPECT_TRUE(gAutoSort);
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

TEST_F(Crontab, ThePathIsQuotedSoThatCronAndTheShellRunExactlyIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("we\"ird $HOME `x` 50% a\\b"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Tidybook");
    const QString marker = dir.filePath(QStringLiteral("ran"));
    test::writeFile(program, "#!/bin/sh\necho yes > '" + QFile::encodeName(marker) + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_prefs->setLaunchPath(program);
    gAutoSortHour = 4;
    gAutoSortMinute = 3;

    saveExpectingSuccess();
    const std::optional<QByteArray> installed = test::userCrontab();
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, m_prefs->applicationCrontabLine());
    readSchedule();
    EXPECT_TRUE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 4);
    EXPECT_EQ(gAutoSortMinute, 3);

    const QByteArray command = installed->split('\t').at(5).chopped(1);
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLocal8Bit(asCronPassesIt(command))});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(test::readFile(marker), "yes\n") << command.toStdString();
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
