#pragma once

// Small bookmarks files written inline, and a progress reporter that records what it is told.

#include "dupes/Dupes.h"
#include "platform/BookmarkWalk.h"
#include "platform/Progress.h"
#include "platform/XmlTree.h"

#include "BookmarkXml.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace tidybook::dupestest
