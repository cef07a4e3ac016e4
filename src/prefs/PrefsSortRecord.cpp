// What the last sort left: the version of the bookmarks file it wrote (or found in order) and the
// settings that decided that order. A file is in order while both are unchanged.
#include "prefs/PrefsController.h"

#include "platform/Log.h"
#include "prefs/Settings.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>

namespace tidybook {

namespace {

// The stamp as stored: modification time in nanoseconds, size and inode. The device is left
// out: a file system may get another number at the next mount, which is no change of the file.
QString storedStamp(const FileStamp &stamp)
{
    return QStringLiteral("%1 %2 %3").arg(stamp.modifiedNanoseconds).arg(stamp.size).arg(stamp.inode);
}

} // namespace

QStringList PrefsController::orderSettingKeys() const
{
    // The "all" flags and sortEverything act only through the level and "sort this" settings
    // below (the consistency rules), so they are not listed themselves.
    return {keySortBy, keyPutFoldersAtTop, keyFilterIgnoredPrefixes, keyIgnoredPrefixes, keySortNumbersByValue,
        keySortByLanguage, keyBarMin, keyMenuMin, keyOthersMin, keySortCollectionsTop, keySortBar, keySortMenu,
        keySortOthers};
}

QByteArray PrefsController::orderSettingsDigest()
{
    const QStringList keys = orderSettingKeys();
    QByteArray text;
    for (const Setting &s : settings()) {
        if (!keys.contains(s.key))
            continue;
        QByteArray value;
        if (s.boolValue && *s.boolValue != s.defaultValue.toBool())
            value = *s.boolValue ? "true" : "false";
        else if (s.intValue && *s.intValue != s.defaultValue.toInt())
            value = QByteArray::number(*s.intValue);
        else if (s.listValue && !s.listValue->isEmpty())
            value = QJsonDocument(QJsonArray::fromStringList(*s.listValue)).toJson(QJsonDocument::Compact);
        if (!value.isNull())
            text += s.key.toUtf8() + '=' + value + '\n';
    }
    // The order of the user's language changes with the language.
    if (gSortByLanguage)
        text += "collation=" + QLocale().collation().name().toUtf8() + '\n';
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

void PrefsController::recordSortedFile(const FileStamp &stamp)
{
    setIntegerPref(keyBookmarksPriorSecsSince2001, secsSince2001FromNanoseconds(stamp.modifiedNanoseconds));
    m_store->setValue(keyBookmarksPriorFileStamp, storedStamp(stamp));
    m_store->setValue(keyBookmarksPriorSortSettings, QString::fromLatin1(orderSettingsDigest()));
}

bool PrefsController::isSortedFile(const FileStamp &stamp)
{
    if (!stamp.exists)
        return false;
    const QVariant stored = m_store->value(keyBookmarksPriorFileStamp);
    if (stored.typeId() != QMetaType::QString || stored.toString() != storedStamp(stamp))
        return false;
    return !orderSettingsChangedSinceSort();
}

bool PrefsController::orderSettingsChangedSinceSort()
{
    const QVariant stored = m_store->value(keyBookmarksPriorSortSettings);
    return stored.typeId() != QMetaType::QString || stored.toString().toLatin1() != orderSettingsDigest();
}

} // namespace tidybook
