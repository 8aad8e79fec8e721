#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// The strict readers of the Tavvi records: a missing required value or a value of the wrong
// JSON type raises TavviTypeError naming the key; absent and null count as missing.
namespace TavviRead {

QString requiredText(const Json &entry, std::string_view key);
qint64 requiredInteger(const Json &entry, std::string_view key);
// The text under key, else none; any other type fails.
std::optional<QString> optionalText(const Json &entry, std::string_view key);
// The text under key, else fallback; any other type fails.
QString textOr(const Json &entry, std::string_view key, const QString &fallback);
// The integer under key, else none; any other type (a real included) fails.
std::optional<qint64> optionalInteger(const Json &entry, std::string_view key);
// Every element of the list under key turned into text; absent or null: empty; not a list
// fails.
QStringList textList(const Json &entry, std::string_view key);
// A value turned into text the way a script would: a text as it is, anything else as its
// JSON text.
QString asText(const Json &value);

} // namespace TavviRead
