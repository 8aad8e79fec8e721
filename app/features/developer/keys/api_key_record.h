#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class ApiKeyStatus { active, expired, revoked };

// One key of the organisation as the service lists it: never the full secret, only the
// prefix it shows.
struct ApiKeyRecord
{
    QString id;
    QString name;
    std::optional<QString> description;
    QString displayPrefix;
    ApiKeyStatus status = ApiKeyStatus::active;
    qint64 usageCount = 0;
    double costMtdUsd = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastUsedAt;

    // Snake case first; camel case only where the first is absent or null.
    static ApiKeyRecord fromJson(const Json &json);
};

// The lenient readers of key records.
namespace ApiKeyRead {

// A trimmed text, none when blank or not a text.
std::optional<QString> nullableString(const Json *value);
// Exactly "expired" or "revoked"; anything else is active.
ApiKeyStatus statusValue(const Json *value);
// An ISO 8601 text; none for an empty, unparsable or mistyped value.
std::optional<QDateTime> dateValue(const Json *value);
// Integers as they are, other numbers and numeric texts rounded half away from zero, else 0.
qint64 integerValue(const Json *value);
// Numbers as they are, numeric texts parsed, else 0.
double numberValue(const Json *value);

} // namespace ApiKeyRead
