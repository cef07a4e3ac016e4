// The similar form of addresses, rule by rule, and where two addresses differ.
#include "dupes/SimilarAddress.h"
#include "prefs/Settings.h"

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

struct FormCase
{
    const char *address;
    const char *form; // nullptr: the address itself (no similar form)
};

// The form shown with "~" for the mark that starts every similar form.
QString shownForm(const QString &address)
{
    QString form = SimilarAddresses(defaultDupesIgnoredParameters()).form(address);
    if (form.startsWith(QChar(0)))
        form.replace(0, 1, u'~');
    return form;
}

} // namespace

TEST(SimilarAddress, EachRuleAndWhatItLeavesAlone)
{
    const FormCase cases[] = {
        // Not an http or https address with a host: the exact form.
        {"ftp://Example.com/a/", nullptr},
        {"mailto:someone@example.com", nullptr},
        {"javascript:void(0)", nullptr},
        {"file:///Users/me/index.html", nullptr},
        {"http:/example.com/", nullptr},
        {"https://", nullptr},
        {"http://:80/", nullptr},
        {"http://example.com:8o/", nullptr},
        {"http://[::1/", nullptr},
        {"example.com/a", nullptr},
        {"", nullptr},
        // The scheme goes (in any case); the host's case and one "www." go; the default port goes.
        {"http://example.com/", "~example.com/"},
        {"HTTPS://example.com/", "~example.com/"},
        {"https://WWW.Example.COM/", "~example.com/"},
        {"https://www.www.example.com/", "~www.example.com/"},
        {"https://www./", "~www./"},
        {"http://example.com:80/", "~example.com/"},
        {"https://example.com:443/", "~example.com/"},
        {"https://example.com:/", "~example.com/"},
        {"http://example.com:443/", "~example.com:443/"},
        {"https://example.com:80/", "~example.com:80/"},
        {"https://example.com:8443/", "~example.com:8443/"},
        {"https://User:Pw@www.Example.com/", "~User:Pw@example.com/"},
        {"http://[::1]:80/a", "~[::1]/a"},
        // The path: empty is "/", a last index page goes, then one trailing "/"; case stays.
        {"https://example.com", "~example.com/"},
        {"https://example.com/index.html", "~example.com/"},
        {"https://example.com/a/index.htm", "~example.com/a"},
        {"https://example.com/a/index.php", "~example.com/a"},
        {"https://example.com/a/Index.html", "~example.com/a/Index.html"},
        {"https://example.com/a/index.html/", "~example.com/a/index.html"},
        {"https://example.com/a/", "~example.com/a"},
        {"https://example.com/a//", "~example.com/a/"},
        {"https://example.com/A", "~example.com/A"},
        // The query: ignored parameters go (by name, in any case, "utm_*" by prefix), the others
        // stay in their order; an empty query goes with its "?". The fragment goes.
        {"https://example.com/a?utm_source=x&id=3", "~example.com/a?id=3"},
        {"https://example.com/a?UTM_Medium=x&FBCLID=2", "~example.com/a"},
        {"https://example.com/a?utm_=x&utm", "~example.com/a?utm"},
        {"https://example.com/a?fbclidx=1&gclid", "~example.com/a?fbclidx=1"},
        {"https://example.com/?b=1&a=2", "~example.com/?b=1&a=2"},
        {"https://example.com/?", "~example.com/"},
        {"https://example.com/?&&id=3&", "~example.com/?id=3"},
        {"https://example.com/a#top", "~example.com/a"},
        {"https://example.com/a?id=3#x?utm_source=y", "~example.com/a?id=3"},
        {"https://example.com#", "~example.com/"},
        {"http://www.Example.com:80/a/index.html?utm_source=x&id=3#top", "~example.com/a?id=3"},
    };
    for (const FormCase &c : cases) {
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(shownForm(address), c.form ? QString::fromUtf8(c.form) : address) << c.address;
    }
}

TEST(SimilarAddress, IgnoredParametersAreTheUsersChoice)
{
    const SimilarAddresses none{QStringList()};
    EXPECT_EQ(none.form(QStringLiteral("https://example.com/?utm_source=x")).mid(1), QStringLiteral("example.com/?utm_source=x"));
    const SimilarAddresses mine{{QStringLiteral("ref"), QStringLiteral("s*"), QStringLiteral("*x")}};
    EXPECT_TRUE(mine.ignoresParameter(u"REF"));
    EXPECT_TRUE(mine.ignoresParameter(u"session"));
    EXPECT_FALSE(mine.ignoresParameter(u"referrer"));
    EXPECT_FALSE(mine.ignoresParameter(u"ax")); // "*" only at the end is a wildcard
    EXPECT_TRUE(mine.ignoresParameter(u"*x"));
    const SimilarAddresses all{{QStringLiteral("*")}};
    EXPECT_EQ(all.form(QStringLiteral("https://example.com/?a=1&b=2")).mid(1), QStringLiteral("example.com/"));
}

TEST(SimilarAddress, DifferencesMarkWholeWords)
{
    struct Case
    {
        const char *first;
        const char *second;
        std::vector<TextRange> marked1;
        std::vector<TextRange> marked2;
    };
    const Case cases[] = {
        {"http://www.a.com/x?utm_source=y", "https://a.com/x", {{0, 4}, {7, 4}, {18, 13}}, {{0, 5}}},
        {"https://example.com/A", "https://example.com/a", {{20, 1}}, {{20, 1}}},
        {"https://example.com/a", "https://example.com/a/", {}, {{21, 1}}},
        {"https://example.com/", "https://example.com/", {}, {}},
        {"", "https://a.com", {}, {{0, 13}}},
    };
    for (const Case &c : cases) {
        const AddressDifferences d = addressDifferences(QString::fromUtf8(c.first), QString::fromUtf8(c.second));
        EXPECT_EQ(d.first, c.marked1) << c.first << " / " << c.second;
        EXPECT_EQ(d.second, c.marked2) << c.first << " / " << c.second;
    }
}
