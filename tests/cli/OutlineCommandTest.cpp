/*
 * Runs the built program's "outline" command on the example file and on broken input, checking the
 * printed outline and the exit codes.
 */
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tidybook;

// Collections carry "[collection]", folders a trailing slash, and each level indents two more
// spaces. A bookmark shows its address in angle brackets after two spaces. The totals line is
// checked only for its " folders, " part.
TEST(OutlineCommand, PrintsTheDemoFileAsAnOutlineWithCounts)
{
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--file"),
                                 QStringLiteral(TIDYBOOK_SOURCE_DIR "/examples/Bookmarks.plist")},
                                &out, &err),
              0)
        << err.toStdString();
    const QString text = QString::fromUtf8(out);
    EXPECT_TRUE(text.contains(QStringLiteral("BookmarksBar  [collection]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  News/\n    The Guardian  <https://www.theguardian.com/international>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ärzte & Kliniken <Intranet>")));
    EXPECT_TRUE(text.contains(QStringLiteral(" folders, ")));
}

// An unparseable file and a missing file both exit 3. An unknown option, or --file with no value
// after it, exits 2.
TEST(OutlineCommand, ReportsUnreadableFilesAndUsageErrors)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.plist"));
    test::writeFile(garbage, "<plist><dict>");
    QByteArray err;
    EXPECT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--file"), garbage}, nullptr, &err), 3);
    EXPECT_TRUE(err.contains("could not read")) << err.toStdString();
    EXPECT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--file"), dir.filePath(QStringLiteral("none"))},
                                nullptr, &err),
              3);
    EXPECT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--bogus")}, nullptr, &err), 2);
    EXPECT_EQ(test::runTidybook({QStringLiteral("outline"), QStringLiteral("--file")}, nullptr, &err), 2);
}
