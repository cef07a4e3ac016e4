/*
 * Feeds every file under the fixtures folder, searched recursively, through the fuzz target's
 * one-input checks, so kept findings keep being checked. At least one file must be found.
 */
#include "FuzzReader.h"

#include "TestSupport.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace tidybook;

TEST(FuzzRegression, EveryFixtureAndKeptFindingPassesTheFuzzChecks)
{
    int files = 0;
    QDirIterator it(test::fixturesFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray bytes = test::readFile(it.next());
        fuzz::runOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
        ++files;
    }
    EXPECT_GT(files, 0);
}
