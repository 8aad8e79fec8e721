#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// The marketplace's own lenient readers. They differ from JsonRead on purpose: texts are taken
// as sent (only the optional ones are trimmed), numbers may come as texts, and the two boolean
// rules lean one way each.
namespace MarketplaceJson {

// The value under key when json is an object that holds it, else null.
const Json &value(const Json &json, std::string_view key);
// A string as sent, untrimmed; empty for anything else.
QString text(const Json &json, std::string_view key);
// The trimmed string; absent when not a string or empty once trimmed.
std::optional<QString> nullableText(const Json &value);
std::optional<QString> nullableText(const Json &json, std::string_view key);
// True only for JSON true.
bool onlyTrue(const Json &json, std::string_view key);
// False only for JSON false; a missing key is true.
bool notFalse(const Json &json, std::string_view key);
// The object, or an empty object. JSON keys are texts already, so the key conversion the
// service describes is the identity here.
Json mapValue(const Json &value);
// The entries that are objects.
QList<Json> mapList(const Json &value);
// The string entries trimmed, empty ones dropped, in order.
QStringList stringList(const Json &value);
// A number as it is; anything else parsed from its text form. Absent for a missing value or
// one that does not parse.
std::optional<double> nullableNum(const Json &value);
// As nullableNum, with 0 for everything that is not a number.
double numValue(const Json &value);
// "" and "text" are "chat"; everything else unchanged.
QString normalizeModelType(const QString &type);

} // namespace MarketplaceJson
