#pragma once

#include "features/billing/models/billing_read.h"

#include "core/json.h"

// The lenient readers of the usage records: the key rule, texts, numbers, maps and lists as
// the billing records read them.
namespace UsageRead {

using JsonMemberRead::isTrue;
using JsonMemberRead::listValue;
using JsonMemberRead::mapValue;
using JsonMemberRead::member;
using JsonMemberRead::numberValue;
using JsonMemberRead::text;

// An integer as it is; another number cut toward zero; a text that reads as a decimal
// integer; anything else fallback.
qint64 intValue(const Json *value, qint64 fallback = 0);

} // namespace UsageRead
