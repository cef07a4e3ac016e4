/*
 * Defines every setting declared in the header with its value at process start, plus the default
 * list of query parameters that similar addresses ignore. gDupesIgnoredParameters and
 * gCFBundleShortVersionString get their values from calls made during static initialization.
 * resetSettingsForTesting assigns the same values again, so a new setting needs its starting value
 * both here and there.
 */
#include "prefs/Settings.h"

#include "platform/BundleInfo.h"

namespace tidybook {

int gSortBy = 0;
bool gPutFoldersAtTop = false;
bool gIgnoreDupesInDifferentCollections = false;
bool gFilterIgnoredPrefixes = true;
bool gSortNumbersByValue = false;
bool gSortByLanguage = false;
int gBookmarksBarMinLevel = 1;
int gBookmarksMenuMinLevel = 1;
int gBookmarksOthersMinLevel = 1;
int gBookmarksBarMaxLevel = kMaxNestLevel;
int gBookmarksMenuMaxLevel = kMaxNestLevel;
int gBookmarksOthersMaxLevel = kMaxNestLevel;
bool gSortCollectionsTop = true;
bool gSortBookmarksBar = true;
bool gSortBookmarksMenu = true;
bool gSortBookmarksOthers = true;
bool gSortOnLaunch = true;
bool gAlwaysAnalyzeAfterSort = true;
int gAutoSortVerbosity = 2;
QStringList gIgnoredPrefixes;
bool gAutoSort = true;
int gAutoSortHour = 12;
int gAutoSortMinute = 15;
bool gDupesMatchSimilar = false;
// Uses the same function that resetSettingsForTesting calls, so both paths start from the same
// list.
QStringList gDupesIgnoredParameters = defaultDupesIgnoredParameters();
int gDupesKeep = kDupesKeepShallowest;

QStringList defaultDupesIgnoredParameters()
{
    return {QStringLiteral("utm_*"),   QStringLiteral("fbclid"), QStringLiteral("gclid"),  QStringLiteral("dclid"),
            QStringLiteral("msclkid"), QStringLiteral("mc_cid"), QStringLiteral("mc_eid"), QStringLiteral("igshid"),
            QStringLiteral("yclid"),   QStringLiteral("_ga")};
}

QString kSuffixMarkingDoNotSort = QStringLiteral("(*)");
// Read from the bundle's info once, when the program starts; the reset reads it again.
QString gCFBundleShortVersionString = bundleInfoString(QStringLiteral("CFBundleShortVersionString"));
QString keyVersionString = QStringLiteral("keyVersionString");
const QString keyBookmarksPriorSecsSince2001 = QStringLiteral("keyBookmarksPriorSecsSince2001");
const QString keyBookmarksPriorFileStamp = QStringLiteral("keyBookmarksPriorFileStamp");
const QString keyBookmarksPriorSortSettings = QStringLiteral("keyBookmarksPriorSortSettings");

void resetSettingsForTesting()
{
    gSortBy = 0;
    gPutFoldersAtTop = false;
    gIgnoreDupesInDifferentCollections = false;
    gFilterIgnoredPrefixes = true;
    gSortNumbersByValue = false;
    gSortByLanguage = false;
    // The min and max levels of all three collections move together: 1 and kMaxNestLevel.
    gBookmarksBarMinLevel = gBookmarksMenuMinLevel = gBookmarksOthersMinLevel = 1;
    gBookmarksBarMaxLevel = gBookmarksMenuMaxLevel = gBookmarksOthersMaxLevel = kMaxNestLevel;
    gSortCollectionsTop = gSortBookmarksBar = gSortBookmarksMenu = gSortBookmarksOthers = true;
    gSortOnLaunch = true;
    gAlwaysAnalyzeAfterSort = true;
    gAutoSortVerbosity = 2;
    gIgnoredPrefixes.clear();
    gAutoSort = true;
    gAutoSortHour = 12;
    gAutoSortMinute = 15;
    gDupesMatchSimilar = false;
    gDupesIgnoredParameters = defaultDupesIgnoredParameters();
    gDupesKeep = kDupesKeepShallowest;
    // These two are not const, so a test may change them and the reset puts them back; the three
    // const keys cannot change and are left alone.
    kSuffixMarkingDoNotSort = QStringLiteral("(*)");
    gCFBundleShortVersionString = bundleInfoString(QStringLiteral("CFBundleShortVersionString"));
    keyVersionString = QStringLiteral("keyVersionString");
}

} // namespace tidybook
