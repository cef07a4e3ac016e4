/*
 * Reads version numbers out of text. cIntValue reads a leading integer the way C's intValue does,
 * clamped to the int range. GVSeparateVersionString finds "version " and the first dot, then reads
 * the major and minor numbers with cIntValue.
 */
#include "platform/Version.h"

#include <climits>

namespace tidybook {

GVVersionNumbers versionNumbersThisApp;

int cIntValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\n'
                               || text.at(i) == u'\r' || text.at(i) == u'\v' || text.at(i) == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        // Digits past this bound are read but no longer added, so the long long cannot overflow;
        // "99999999999" stops growing after 21474836489 and is then clamped to INT_MAX.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text.at(i).unicode() - u'0');
        ++i;
    }
    // Negating before clamping lets "-2147483648" come out as exactly INT_MIN.
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

GVVersionNumbers GVSeparateVersionString(const QString &versionString)
{
    GVVersionNumbers result;
    if (versionString.isNull())
        return result;
    static const QString word = QStringLiteral("version ");
    // The first dot anywhere in the string, even one before "version "; then majorStart >= dot and
    // major stays 0.
    const qsizetype dot = versionString.indexOf(u'.');
    const qsizetype wordPos = versionString.indexOf(word);
    if (dot < 0 || wordPos < 0)
        return result;
    // Major: the text between "version " and the first dot (empty when the dot comes first).
    const qsizetype majorStart = wordPos + word.size();
    // Example "App version 3.12.1": wordPos 4, majorStart 12, dot 13, so major reads "3" and minor
    // reads "12.1", giving {3, 12}.
    if (majorStart < dot)
        result.major = cIntValue(QStringView(versionString).mid(majorStart, dot - majorStart));
    result.minor = cIntValue(QStringView(versionString).mid(dot + 1));
    return result;
}

} // namespace tidybook
