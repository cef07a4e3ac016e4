#pragma once

#include <QHash>
#include <QString>

namespace tidybook {

// The localized text for a key of the application's string table. A key without a translation
// (or with an empty one) yields the key itself, so every key doubles as its English text.
QString localizedString(const QString &key);
QString localizedString(const char *key);

// Like localizedString, but answers the empty string when the table holds an empty text for the
// key: the raw lookup that the default ignored-phrase list needs to tell "missing" from "empty".
QString localizedStringOrKey(const QString &key);

// Replaces the whole table for tests: lookups consult only this table (nullptr restores the
// application's own). Keys mapped to an empty string look up as empty.
void setStringTableForTesting(const QHash<QString, QString> *table);

} // namespace tidybook
