#pragma once

#include <QString>
#include <QVariant>

namespace tidybook {

// The application's information values ("CFBundleShortVersionString", "CFBundleVersion",
// "CFBundleHelpBookName"), compiled in. A missing key yields an invalid QVariant; callers test
// that a value is a string before using it.
QVariant bundleInfoValue(const QString &key);

// A value's string form, or a null QString when the value is missing or not a string.
QString bundleInfoString(const QString &key);

// Tests make a value missing (invalid QVariant) or of another type; restore with
// clearBundleInfoOverrides().
void setBundleInfoValueForTesting(const QString &key, const QVariant &value);
void clearBundleInfoOverrides();

} // namespace tidybook
