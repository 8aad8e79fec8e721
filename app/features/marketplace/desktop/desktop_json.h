#pragma once

#include "core/json.h"

#include <QString>

#include <optional>
#include <string_view>

// The strict readers of the desktop records: a required key that is missing or of another
// type throws DesktopTypeError; an optional one is nothing when missing or null and throws
// only for another type.
namespace DesktopJson {

QString requiredText(const Json &json, std::string_view key);
std::optional<QString> optionalText(const Json &json, std::string_view key);
qint64 requiredInteger(const Json &json, std::string_view key);
const Json &requiredArray(const Json &json, std::string_view key);
// The value under key; null when json has no such key.
const Json &valueOrNull(const Json &json, std::string_view key);

} // namespace DesktopJson
