/*
 * Looks up the application's localized texts by key. A test table, when set, is the only source;
 * otherwise the texts come from one translator that is loaded once from the resources.
 * localizedString falls back to the key for a missing or empty text, and localizedStringOrKey
 * falls back only for a missing one.
 */
#include "platform/Strings.h"

#include <QTranslator>

#include <optional>

namespace tidybook {

namespace {

const QHash<QString, QString> *gTestTable = nullptr;

const QTranslator &translator()
{
    // Built on the first call only. If loading fails, a warning is printed and the empty
    // translator is still returned, so every lookup then finds nothing and yields its key.
    static QTranslator *instance = [] {
        auto *t = new QTranslator; // Lives for the whole process, like the table it reads.
        if (!t->load(QStringLiteral(":/i18n/tidybook_en.qm")))
            qWarning("Tidybook: the string table is missing from the resources");
        return t;
    }();
    return *instance;
}

// The translation, or nothing when the table has no entry for the key.
std::optional<QString> lookUp(const QString &key)
{
    if (gTestTable) {
        const auto it = gTestTable->constFind(key);
        if (it == gTestTable->constEnd())
            return std::nullopt;
        return *it;
    }
    const QByteArray utf8 = key.toUtf8();
    // The translator takes the key as UTF-8 bytes under the context "Tidybook"; a null result,
    // unlike an empty one, means the table has no entry.
    const QString text = translator().translate("Tidybook", utf8.constData());
    if (text.isNull())
        return std::nullopt;
    return text;
}

} // namespace

QString localizedString(const QString &key)
{
    const std::optional<QString> text = lookUp(key);
    return !text || text->isEmpty() ? key : *text;
}

QString localizedString(const char *key) { return localizedString(QString::fromUtf8(key)); }

QString localizedStringOrKey(const QString &key)
{
    const std::optional<QString> text = lookUp(key);
    return text ? *text : key;
}

void setStringTableForTesting(const QHash<QString, QString> *table) { gTestTable = table; }

} // namespace tidybook
