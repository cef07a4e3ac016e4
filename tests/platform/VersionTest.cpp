/*
 * Table tests for two parsers. GVSeparateVersionString takes the numbers after "version " on
 * either side of the first dot, so "4.2.1" gives {4, 2} and "10.04" gives {10, 4}; a missing
 * "version ", dot or number gives {0, 0}. cIntValue skips leading spaces, reads a sign and digits,
 * stops at the first other character and clamps to the int range.
 */
#include "platform/Version.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tidybook;

TEST(GVSeparateVersionString, ParsesMajorAndMinor)
{
    struct Case
    {
        QString text;
        GVVersionNumbers expected;
    };
    const Case cases[] = {
        {QStringLiteral("Tidybook version 4.2.1"), {4, 2}},
        {QStringLiteral("Tidybook version 3.9"), {3, 9}},
        {QStringLiteral("Tidybook version 10.04"), {10, 4}},
        {QStringLiteral("Tidybook version 2.05"), {2, 5}},
        {QString(), {0, 0}},
        {QStringLiteral(""), {0, 0}},
        {QStringLiteral("Tidybook 4.2"), {0, 0}},       // no "version "
        {QStringLiteral("Tidybook version 4"), {0, 0}}, // no dot
        {QStringLiteral("Tidybook version x.y"), {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GVSeparateVersionString(c.text), c.expected) << c.text.toStdString();
}

TEST(CIntValue, ReadsLikeIntValue)
{
    EXPECT_EQ(cIntValue(u"  42abc"), 42);
    EXPECT_EQ(cIntValue(u"-7"), -7);
    EXPECT_EQ(cIntValue(u"+3.9"), 3);
    EXPECT_EQ(cIntValue(u"abc"), 0);
    EXPECT_EQ(cIntValue(u""), 0);
    EXPECT_EQ(cIntValue(u"99999999999"), 2147483647);
    EXPECT_EQ(cIntValue(u"-99999999999"), -2147483647 - 1);
}
