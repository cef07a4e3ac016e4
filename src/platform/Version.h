#pragma once

#include <QString>
#include <QStringView>

namespace tidybook {

// A version as major and minor number; {0, 0} means that no version is available.
struct GVVersionNumbers
{
    int major = 0;
    int minor = 0;
    bool operator==(const GVVersionNumbers &) const = default;
};

// The running application's version, filled at launch.
extern GVVersionNumbers versionNumbersThisApp;

// Parses "<name> version <major>.<minor>[.<more>]" into {major, minor}. A null string, or one
// without "version " or without a ".", yields {0, 0}.
GVVersionNumbers GVSeparateVersionString(const QString &versionString);

// The integer at the start of the text, read as C's intValue does: leading white space skipped,
// an optional sign, then decimal digits up to the first non-digit; 0 without digits. Values
// beyond the 32-bit range are clamped.
int cIntValue(QStringView text);

} // namespace tidybook
