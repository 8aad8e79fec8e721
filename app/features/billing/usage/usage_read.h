#pragma once

#include "features/billing/models/billing_read.h"

#include "core/json.h"

// The lenient readers of the usage records: the key rule, texts, numbers, maps and lists as
// the billing records read them.
namespace UsageRead {

using JsonValueRead::isTrue;
using JsonValueRead::mapList;
using JsonValueRead::mapValue;
using JsonValueRead::member;
using JsonValueRead::numberOrZero;
using JsonValueRead::text;

// An integer as it is; another number cut toward zero; a text that reads as a decimal
// integer; anything else fallback.
qint64 intValue(const Json *value, qint64 fallback = 0);

} // namespace UsageRead
