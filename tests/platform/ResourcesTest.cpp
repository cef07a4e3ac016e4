/*
 * Tests for the string table lookup, the bundle info values and the help page opener.
 * localizedString returns a key's translation, or the key itself when there is none.
 * test::ScopedStringTable swaps in a whole table for one scope. setBundleInfoValueForTesting
 * overrides compiled values until clearBundleInfoOverrides runs. setUrlOpener captures the URL
 * that openHelpPage would open, so the test can check it.
 */
#include "platform/BundleInfo.h"
#include "platform/Help.h"
#include "platform/Strings.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tidybook;

TEST(StringTable, TranslatesKnownKeysAndFallsBackToTheKey)
{
    // A translated key: the result differs from the key and is not empty.
    EXPECT_NE(localizedString("Can't read bookmarks file warning"), QStringLiteral("Can't read bookmarks file warning"));
    EXPECT_FALSE(localizedString("Can't read bookmarks file warning").isEmpty());
    // A key with no differing translation comes back exactly as given, newline included.
    EXPECT_EQ(localizedString("Big Problem!"), QStringLiteral("Big Problem!"));
    EXPECT_EQ(localizedString("no such key in the table"), QStringLiteral("no such key in the table"));
    EXPECT_EQ(localizedString("keyConj000"), QStringLiteral("The "));
    EXPECT_EQ(localizedString("keyConj002"), QStringLiteral("An "));
    // keyConj003 has no entry, so it falls back to the key even though its neighbours keyConj000
    // and keyConj002 are translated.
    EXPECT_EQ(localizedString("keyConj003"), QStringLiteral("keyConj003"));
    EXPECT_EQ(localizedString("Tidybook has just sorted your Safari bookmarks.\n"),
              QStringLiteral("Tidybook has just sorted your Safari bookmarks.\n"));
}

TEST(StringTable, TestTableReplacesTheWholeTable)
{
    // The scoped table replaces the shipped one entirely while it lives, so shipped keys such as
    // keyConj001 fall back to their key.
    test::ScopedStringTable table({{QStringLiteral("keyConj000"), QStringLiteral("Der ")},
                                   {QStringLiteral("empty"), QStringLiteral("")}});
    EXPECT_EQ(localizedString("keyConj000"), QStringLiteral("Der "));
    EXPECT_EQ(localizedString("keyConj001"), QStringLiteral("keyConj001"));
    // An empty translation counts as missing for localizedString, which returns the key, while
    // localizedStringOrKey returns the stored empty value.
    EXPECT_EQ(localizedString("empty"), QStringLiteral("empty"));
    EXPECT_EQ(localizedStringOrKey(QStringLiteral("empty")), QStringLiteral(""));
}

TEST(BundleInfo, CompiledValuesCanBeMadeMissingOrNotAString)
{
    EXPECT_EQ(bundleInfoString(QStringLiteral("CFBundleShortVersionString")), QStringLiteral("Tidybook version 4.0.0"));
    EXPECT_FALSE(bundleInfoString(QStringLiteral("CFBundleHelpBookName")).isEmpty());
    // An int in place of a string makes bundleInfoString give a null string, while bundleInfoValue
    // still reports a valid value.
    setBundleInfoValueForTesting(QStringLiteral("CFBundleShortVersionString"), 42);
    EXPECT_TRUE(bundleInfoString(QStringLiteral("CFBundleShortVersionString")).isNull());
    EXPECT_TRUE(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")).isValid());
    // An invalid QVariant override makes the key read as missing, not as the compiled value.
    setBundleInfoValueForTesting(QStringLiteral("CFBundleShortVersionString"), QVariant());
    EXPECT_FALSE(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")).isValid());
    // Clearing the overrides brings the compiled value back.
    clearBundleInfoOverrides();
    EXPECT_EQ(bundleInfoString(QStringLiteral("CFBundleShortVersionString")), QStringLiteral("Tidybook version 4.0.0"));
}

TEST(HelpBook, OpensRealPagesOnlyWithAHelpBookName)
{
    QList<QUrl> opened;
    // Records each URL instead of opening it, and reports success to openHelpPage.
    setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    for (const char *page : {"index.html", "Preferences.html", "PrefsWhat.html", "PrefsHow.html", "PrefsWhen.html",
                             "FixingDuplicates.html"}) {
        EXPECT_TRUE(openHelpPage(QString::fromLatin1(page)));
        ASSERT_FALSE(opened.isEmpty());
        // Every listed page must resolve to a readable local file with a heading, so a renamed or
        // missing page fails here.
        QFile file(opened.last().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        EXPECT_TRUE(file.readAll().contains("<h1>")) << page;
    }
    opened.clear();
    // A help book name that is not a string makes openHelpPage fail without ever calling the
    // opener.
    setBundleInfoValueForTesting(QStringLiteral("CFBundleHelpBookName"), 3);
    EXPECT_FALSE(openHelpPage(QStringLiteral("Preferences.html")));
    EXPECT_TRUE(opened.isEmpty());
    clearBundleInfoOverrides();
    setUrlOpener(nullptr);
}
