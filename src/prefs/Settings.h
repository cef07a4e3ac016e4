#pragma once

#include <QString>
#include <QStringList>

namespace tidybook {

// The user's choices, read directly by the engines. Stored, defaulted and kept consistent by
// PrefsController; what each one does is the business of the engine that reads it.

extern int gSortBy;                              // a SortBy: kSortByTitle, kSortByURL, kSortByDomainHostPath
extern bool gPutFoldersAtTop;
extern bool gIgnoreDupesInDifferentCollections;
extern bool gFilterIgnoredPrefixes;
extern bool gSortNumbersByValue;                 // runs of digits compare by their value
extern bool gSortByLanguage;                     // titles compare by the collation of the user's language
extern int gBookmarksBarMinLevel;
extern int gBookmarksMenuMinLevel;
extern int gBookmarksOthersMinLevel;
extern int gBookmarksBarMaxLevel;                // never stored: 9999
extern int gBookmarksMenuMaxLevel;               // never stored: 9999
extern int gBookmarksOthersMaxLevel;             // never stored: 9999
extern bool gSortCollectionsTop;
extern bool gSortBookmarksBar;
extern bool gSortBookmarksMenu;
extern bool gSortBookmarksOthers;
extern bool gSortOnLaunch;
extern bool gAlwaysAnalyzeAfterSort;
extern int gAutoSortVerbosity;
extern QStringList gIgnoredPrefixes;             // each phrase with its trailing blank when it has one
extern bool gAutoSort;                           // the schedule: kept in the crontab, not the store
extern int gAutoSortHour;
extern int gAutoSortMinute;
extern bool gDupesMatchSimilar;                  // addresses alike but for scheme, www., tracking parameters...
extern QStringList gDupesIgnoredParameters;      // query parameters that similar addresses ignore ("utm_*")
extern int gDupesKeep;                           // a DupesKeep: which copy Delete All keeps

// Which copy of a pair Delete All keeps.
enum DupesKeep : int {
    kDupesKeepShallowest = 0, // the less deeply nested (the later one when both are as deep)
    kDupesKeepByCollection = 1, // Bookmarks Bar, Bookmarks Menu, the others in file order, Reading List
    kDupesKeepFirstInFile = 2,  // the one that comes first in the file
};

// The query parameters that similar addresses ignore unless the user chose others.
QStringList defaultDupesIgnoredParameters();

constexpr int kMaxNestLevel = 9999;

// The folder-title suffix that stops sorting inside a folder.
extern QString kSuffixMarkingDoNotSort;

// The running application's short version string, stored with the preferences.
extern QString gCFBundleShortVersionString;

// Keys of the stored values that are not settings: the version that saved the preferences,
// and what the last sort left (the file's time in whole seconds, its full stamp, and a digest of
// the settings that decided its order).
extern QString keyVersionString;                  // "keyVersionString"
extern const QString keyBookmarksPriorSecsSince2001; // "keyBookmarksPriorSecsSince2001"
extern const QString keyBookmarksPriorFileStamp;     // "keyBookmarksPriorFileStamp"
extern const QString keyBookmarksPriorSortSettings;  // "keyBookmarksPriorSortSettings"

// Puts every global of this file back to its value at process start (tests).
void resetSettingsForTesting();

} // namespace tidybook
