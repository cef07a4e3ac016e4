#pragma once

// Small bookmarks files written inline, a progress reporter that records what it is told, and
// the fixture of the engine's tests.

#include "bookmarks/BookmarkWalk.h"
#include "dupes/Dupes.h"
#include "platform/Progress.h"
#include "plist/XmlTree.h"
#include "prefs/Settings.h"

#include "BookmarkXml.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>

namespace tidybook::dupestest {

using test::bookmark;
using test::bookmarksFile;
using test::folder;

std::unique_ptr<XmlTree> parse(const QByteArray &xml);

// A bookmark's title as the tree walk reads it.
QString titleOf(XmlNode node);
// "A-B" for each pair, by titles.
QStringList pairTitles(const Dupes &engine);
QStringList flattenedTitles(const Dupes &engine);
// The bookmark node with the title (first in flattened order).
XmlNode bookmarkTitled(const Dupes &engine, const QString &title);

// The file store's two times, as plain numbers.
struct FixedTimes final : BookmarksTimes
{
    int onDisk = 0;
    int tree = 0;
    int bookmarksOnDiskSecsSince2001() override { return onDisk; }
    int bookmarksTreeSecsSince2001() override { return tree; }
};

// Records every progress call as a line ("start KEY", "limit N", "increment", "adjust N", "stop").
class RecordingProgress final : public ProgressReporter
{
public:
    RecordingProgress() { attachProgress(this); }
    ~RecordingProgress() override { attachProgress(nullptr); }
    void startAndShowLocalizedString(const QString &key) override { calls << QStringLiteral("start ") + key; }
    int calcQuantaSetDeterminateWithLimit(int n) override
    {
        calls << QStringLiteral("limit %1").arg(n);
        return progressQuanta(n);
    }
    void increment() override { calls << QStringLiteral("increment"); }
    void incrementAndAdjustLimitTo(int m) override { calls << QStringLiteral("adjust %1").arg(m); }
    void stop() override { calls << QStringLiteral("stop"); }
    QStringList take()
    {
        QStringList result;
        result.swap(calls);
        return result;
    }

    QStringList calls;
};

// A test with its own engine installed as the global dupes, the settings at their start values,
// alerts that answer nothing (and count beeps), and a tree to analyse.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetSettingsForTesting();
        gTargetProximity = kProximityNone;
        dupes = &engine;
    }
    void TearDown() override { dupes = nullptr; }

    void analyze(const QByteArray &xml)
    {
        tree = parse(xml);
        ASSERT_TRUE(tree);
        engine.setRoot(tree->root());
        engine.clearAndDoAnalysis();
    }

    test::ScriptedAlerts alerts;
    FixedTimes times;
    Dupes engine{&times};
    std::unique_ptr<XmlTree> tree;
};

} // namespace tidybook::dupestest
