/*
 * Answers bundle-info keys, first from values set by tests, then from a few built-in values
 * derived from the build's version. Unknown keys give an invalid QVariant. Overrides stay in place
 * until clearBundleInfoOverrides is called.
 */
#include "platform/BundleInfo.h"

#include <QHash>

namespace tidybook {

namespace {

QHash<QString, QVariant> &overrides()
{
    // A function-local static is built on first use, so it exists before any caller reaches it.
    static QHash<QString, QVariant> map;
    return map;
}

} // namespace

QVariant bundleInfoValue(const QString &key)
{
    const auto it = overrides().constFind(key);
    if (it != overrides().constEnd())
        return *it;
    if (key == u"CFBundleShortVersionString")
        return QStringLiteral("Tidybook version " TIDYBOOK_VERSION);
    if (key == u"CFBundleVersion")
        return QStringLiteral(TIDYBOOK_VERSION);
    if (key == u"CFBundleHelpBookName")
        return QStringLiteral("Tidybook Help");
    if (key == u"CFBundleName")
        return QStringLiteral("Tidybook");
    return QVariant();
}

QString bundleInfoString(const QString &key)
{
    const QVariant value = bundleInfoValue(key);
    // A value that is not a string, including an unknown key's invalid value, gives an empty
    // string.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void setBundleInfoValueForTesting(const QString &key, const QVariant &value) { overrides().insert(key, value); }

void clearBundleInfoOverrides() { overrides().clear(); }

} // namespace tidybook
