/*
 * Checks logging: a global threshold decides which levels are written, and each record carries a
 * time stamp, the program name and the process id, with exactly one line end. formatLogText
 * handles printf-style directives plus %@.
 */
#include "platform/Log.h"

#include "TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tidybook;

TEST(GVLog, WritesOnlyLevelsUpToTheThreshold)
{
    // The capture starts at threshold 0, so level 5 is dropped and level 0 is kept.
    test::LogCapture capture(0);
    GVLog(5, "trace");
    GVLog(0, "cannot start");
    ASSERT_EQ(capture.texts(), QStringList{QStringLiteral("cannot start\n")});

    // A threshold of -1 silences even level 0.
    gLogging = -1;
    GVLog(0, "nothing at -1");
    EXPECT_EQ(capture.records().size(), 1);
}

TEST(GVLog, RecordHasTimeStampProgramAndPidAndOneLineEnd)
{
    test::LogCapture capture(5);
    GVLog(5, "Launched %@", QStringLiteral("Tidybook version 4.0.0"));
    // A message that already ends in a newline gets no second one.
    GVLog(5, "already ends\n");
    const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Tidybook\[\d+\] (.*)\n$)"),
                                   QRegularExpression::DotMatchesEverythingOption);
    ASSERT_EQ(capture.records().size(), 2);
    EXPECT_EQ(shape.match(capture.records().at(0)).captured(1), QStringLiteral("Launched Tidybook version 4.0.0"));
    EXPECT_EQ(shape.match(capture.records().at(1)).captured(1), QStringLiteral("already ends"));
}

TEST(GVLog, FormatsEveryDirectiveThatTheProgramUses)
{
    const QStringList list{QStringLiteral("The "), QStringLiteral("A")};
    struct Case
    {
        QString got;
        const char *expected;
    };
    // A directive with no argument prints "(missing)". The smallest int is written as an
    // expression because the literal 2147483648 does not fit in an int.
    const Case cases[] = {
        {formatLogText("%i items", {42}), "42 items"},
        {formatLogText("%d:%i", {12, 5}), "12:5"},
        {formatLogText("%02d:%02d", {7, 5}), "07:05"},
        {formatLogText("secs = %f", {1.5}), "secs = 1.500000"},
        {formatLogText("%s and %@", {"narrow", QStringLiteral("wide")}), "narrow and wide"},
        {formatLogText("%@ prefixes", {list}), "(\n    \"The \",\n    A\n) prefixes"},
        {formatLogText("%@", {7}), "7"},
        {formatLogText("100%% of %i", {3}), "100% of 3"},
        {formatLogText("missing %i", {}), "missing (missing)"},
        {formatLogText("%i", {-2147483647 - 1}), "-2147483648"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}
