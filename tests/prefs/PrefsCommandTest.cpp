/*
 * Runs the tidybook executable's prefs command through test::runTidybook and checks what it
 * prints, its exit code, the QSettings store file and the user crontab. Plain prefs prints each
 * setting as a "key = value" line, and --json prints one object member per setting. --set
 * KEY=VALUE changes settings, which then pass through the consistency rules, and only --save
 * writes them to the store and the schedule to the crontab. Bad input exits with 2, names the key
 * or option, and writes nothing. Each test uses the test::WithSavedCrontab fixture.
 */
#include "CrontabGuard.h"
#include "TestSupport.h"

#include "prefs/PrefsController.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// Gives the path of the native per-user store for organization and application "Tidybook"; only
// the file name is used, so tests can check whether the file exists.
QString storePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tidybook"), QStringLiteral("Tidybook"))
        .fileName();
}

// Uses EXPECT rather than ASSERT so a failed run still returns; output that is not a JSON object
// parses to an empty object, which the callers' checks then catch.
QJsonObject prefsAsJson()
{
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(test::runTidybook({QStringLiteral("prefs"), QStringLiteral("--json")}, &out, &err), 0) << err.toStdString();
    return QJsonDocument::fromJson(out).object();
}

using PrefsCommand = test::WithSavedCrontab;

TEST_F(PrefsCommand, PrintsEverySettingAndTheSchedule)
{
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(test::runTidybook({QStringLiteral("prefs")}, &out, &err), 0) << err.toStdString();
    PrefsController prefs;
    const QJsonObject json = prefsAsJson();
    for (const PrefsController::Setting &s : prefs.settings()) {
        const QByteArray line = s.key.toUtf8() + " = ";
        // Requiring the line to start the output or follow a newline keeps a key from matching
        // inside a longer key that ends with the same name.
        EXPECT_TRUE(out.contains(QByteArray('\n' + line)) || out.startsWith(line)) << s.key.toStdString();
        EXPECT_TRUE(json.contains(s.key)) << s.key.toStdString();
    }
    // Exactly one JSON member per setting, so no setting is printed twice and none beyond the
    // list.
    EXPECT_EQ(json.size(), static_cast<qsizetype>(prefs.settings().size()));
    // With nothing stored, the phrase list prints as its default in JSON array form.
    EXPECT_TRUE(out.contains("ignoredPrefixes = [\"The \",\"A \",\"An \"]\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("# no daily sort is scheduled\n"));
    // On an empty store the note goes to stderr, leaving stdout to the settings.
    EXPECT_TRUE(err.contains("no settings are stored yet"));
    EXPECT_FALSE(QFileInfo::exists(storePath())) << "showing stores nothing";
    EXPECT_FALSE(test::userCrontab().has_value());
}

TEST_F(PrefsCommand, SetAndSaveStoreTheSettingsTheRulesAndTheSchedule)
{
    QByteArray out;
    QByteArray err;
    // Both forms of the option are used: "--set" followed by a separate argument, and
    // "--set=autoSort=true"; booleans are given as true, yes and on.
    ASSERT_EQ(test::runTidybook({QStringLiteral("prefs"), QStringLiteral("--set"), QStringLiteral("keySortBy=2"),
                                 QStringLiteral("--set"), QStringLiteral("ignoredPrefixes=[\"Only \"]"),
                                 QStringLiteral("--set=autoSort=true"), QStringLiteral("--set"),
                                 QStringLiteral("autoSortHour=6"), QStringLiteral("--set"),
                                 QStringLiteral("autoSortMinute=5"), QStringLiteral("--set"),
                                 QStringLiteral("autoSortVerbosity=4"), QStringLiteral("--set"),
                                 QStringLiteral("analyze=false"), QStringLiteral("--set"),
                                 QStringLiteral("sortNumbersByValue=yes"), QStringLiteral("--set"),
                                 QStringLiteral("sortByLanguage=on"), QStringLiteral("--set"),
                                 QStringLiteral("dupesMatchSimilar=on"), QStringLiteral("--set"),
                                 QStringLiteral("dupesIgnoredParameters=[\"ref\",\"utm_*\"]"), QStringLiteral("--set"),
                                 QStringLiteral("dupesKeep=2"), QStringLiteral("--save")},
                                &out, &err),
              0)
        << err.toStdString();
    // The schedule is confirmed on stdout in HH:MM form, here hour 6 and minute 5 as 06:05.
    EXPECT_TRUE(out.contains("# the daily sort runs at 06:05 (kept in the crontab)\n")) << out.toStdString();

    const QJsonObject json = prefsAsJson();
    EXPECT_EQ(json.value(QStringLiteral("keySortBy")).toInt(), 2);
    // keySortBy 2 makes the rules set folders at top and turn off the phrase filter, though
    // neither was passed.
    EXPECT_TRUE(json.value(QStringLiteral("keyPutFoldersAtTop")).toBool());
    EXPECT_FALSE(json.value(QStringLiteral("keyFilterIgnoredPrefixes")).toBool());
    EXPECT_TRUE(json.value(QStringLiteral("analyze")).toBool()) << "forced on by the schedule's verbosity";
    EXPECT_EQ(json.value(QStringLiteral("ignoredPrefixes")).toArray(), QJsonArray{QStringLiteral("Only ")});
    EXPECT_TRUE(json.value(QStringLiteral("sortNumbersByValue")).toBool());
    EXPECT_TRUE(json.value(QStringLiteral("sortByLanguage")).toBool());
    EXPECT_TRUE(json.value(QStringLiteral("dupesMatchSimilar")).toBool());
    EXPECT_EQ(json.value(QStringLiteral("dupesIgnoredParameters")).toArray(), QJsonArray({"ref", "utm_*"}));
    EXPECT_EQ(json.value(QStringLiteral("dupesKeep")).toInt(), 2);
    EXPECT_TRUE(json.value(QStringLiteral("autoSort")).toBool());
    EXPECT_EQ(json.value(QStringLiteral("autoSortHour")).toInt(), 6);
    EXPECT_EQ(json.value(QStringLiteral("autoSortMinute")).toInt(), 5);

    const std::optional<QByteArray> crontab = test::userCrontab();
    ASSERT_TRUE(crontab);
    // The entry is minute, hour and three stars separated by tabs, then the quoted executable path
    // with --scheduled and a trailing marker comment.
    EXPECT_EQ(*crontab, "5\t6\t*\t*\t*\t\"" + QFile::encodeName(QStringLiteral(TIDYBOOK_EXECUTABLE_PATH))
                            + "\" --scheduled # tidybook-daily-sort\n");

    // An empty list and the schedule off come back as such.
    ASSERT_EQ(test::runTidybook({QStringLiteral("prefs"), QStringLiteral("--set"), QStringLiteral("ignoredPrefixes=[]"),
                                 QStringLiteral("--set"), QStringLiteral("autoSort=no"), QStringLiteral("--save")},
                                nullptr, &err),
              0)
        << err.toStdString();
    // Settings not named in the second run, such as keySortBy and sortByLanguage, keep the values
    // stored by the first.
    const QJsonObject after = prefsAsJson();
    EXPECT_EQ(after.value(QStringLiteral("ignoredPrefixes")).toArray(), QJsonArray());
    EXPECT_FALSE(after.value(QStringLiteral("autoSort")).toBool());
    EXPECT_EQ(after.value(QStringLiteral("keySortBy")).toInt(), 2);
    EXPECT_TRUE(after.value(QStringLiteral("sortByLanguage")).toBool());
    // The crontab now exists but is empty, which differs from having no crontab at all.
    EXPECT_EQ(test::userCrontab(), QByteArray());
}

TEST_F(PrefsCommand, BadSettingsAreUsageErrorsNamingTheKeyAndStoreNothing)
{
    // Each case pairs the arguments after "prefs" with text the error must contain: an unknown key
    // is quoted, then an out-of-range number, values that are not booleans (2 included), lists
    // that are not JSON arrays, a --set without "=", a --set with nothing after it and an unknown
    // option.
    const struct
    {
        QStringList args;
        const char *message;
    } cases[] = {
        {{QStringLiteral("--set"), QStringLiteral("colour=blue"), QStringLiteral("--save")}, "\"colour\""},
        {{QStringLiteral("--set"), QStringLiteral("keySortBy=7"), QStringLiteral("--save")}, "keySortBy"},
        {{QStringLiteral("--set"), QStringLiteral("sortBar=maybe"), QStringLiteral("--save")}, "sortBar"},
        {{QStringLiteral("--set"), QStringLiteral("sortByLanguage=2"), QStringLiteral("--save")}, "sortByLanguage"},
        {{QStringLiteral("--set"), QStringLiteral("ignoredPrefixes=The"), QStringLiteral("--save")}, "ignoredPrefixes"},
        {{QStringLiteral("--set"), QStringLiteral("dupesIgnoredParameters=utm_*"), QStringLiteral("--save")},
         "dupesIgnoredParameters"},
        {{QStringLiteral("--set"), QStringLiteral("dupesKeep=3"), QStringLiteral("--save")}, "dupesKeep takes 0"},
        {{QStringLiteral("--set"), QStringLiteral("keySortBy"), QStringLiteral("--save")}, "KEY=VALUE"},
        {{QStringLiteral("--set")}, "--set needs a value"},
        {{QStringLiteral("--bogus")}, "--bogus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        QByteArray err;
        // Exit code 2 marks a usage error; the --save in most cases shows that a rejected value
        // stops the write.
        EXPECT_EQ(test::runTidybook(QStringList{QStringLiteral("prefs")} + c.args, nullptr, &err), 2);
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
    // After all ten cases neither the store nor a crontab exists.
    EXPECT_FALSE(QFileInfo::exists(storePath()));
    EXPECT_FALSE(test::userCrontab().has_value());
}

TEST_F(PrefsCommand, SetWithoutSaveShowsTheResultAndStoresNothing)
{
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(test::runTidybook({QStringLiteral("prefs"), QStringLiteral("--set"), QStringLiteral("keySortBy=1"),
                                 QStringLiteral("--set"), QStringLiteral("autoSort=true")},
                                &out, &err),
              0);
    // Without --save the result is still printed, in the same form as a plain prefs.
    EXPECT_TRUE(out.startsWith("keySortBy = 1\n"));
    EXPECT_TRUE(out.contains("\nkeyPutFoldersAtTop = true\n")) << "the rules apply to what is shown";
    EXPECT_TRUE(err.contains("add --save")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(storePath()));
    EXPECT_FALSE(test::userCrontab().has_value());
}

TEST_F(PrefsCommand, AWrongTypedStoredValueIsNamedAndItsDefaultShown)
{
    // The folder is created first, since the store file may be the first thing in it.
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    test::writeFile(storePath(), "[General]\nkeySortBy=abc\nsortBar=false\n");
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(test::runTidybook({QStringLiteral("prefs")}, &out, &err), 0);
    // A stored "abc" cannot be read as an integer, so it is named on stderr and the default 0 is
    // printed, yet the run exits 0.
    EXPECT_TRUE(err.contains("keySortBy could not be read")) << err.toStdString();
    EXPECT_TRUE(out.startsWith("keySortBy = 0\n")) << out.toStdString();
    // Showing leaves the file byte for byte as written, the bad value included.
    EXPECT_EQ(test::readFile(storePath()), "[General]\nkeySortBy=abc\nsortBar=false\n");
}

} // namespace
