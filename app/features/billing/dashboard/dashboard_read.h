#pragma once

#include "features/billing/models/billing_read.h"

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The lenient readers of the dashboard records: nothing they read ever fails. A second key
// is read only when the first is absent or null.
namespace DashboardRead {

// The key rule, texts, maps and lists are read as the billing records read them.
using JsonValueRead::mapList;
using JsonValueRead::mapValue;
using JsonValueRead::member;
using JsonValueRead::text;

// An integer as it is; another number, or a text that reads as a number, rounded half away
// from zero; anything else 0.
qint64 integer(const Json *value);
// Absent or null stays absent.
std::optional<qint64> optionalInteger(const Json *value);
// Trimmed; blank or not a text is absent.
std::optional<QString> optionalText(const Json *value);
// A non-empty ISO 8601 text, else absent.
std::optional<QDateTime> time(const Json *value);

} // namespace DashboardRead
