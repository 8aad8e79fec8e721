/*
 * Turns a JSON answer into a member's spend, taking camelCase or snake_case keys and putting zero,
 * an empty text or an empty list where a value is missing.
 */
#include "features/account/member_activity.h"

#include "features/account/member_quota_records.h"

namespace {

// The result is a reference, so the empty fallback is static; a local one would be gone before the
// caller's loop read it.
const Json &listOf(const Json &json, std::string_view first, std::string_view second)
{
    static const Json kEmpty = Json::array();
    const Json *list = JsonRead::firstPresent(json, {first, second});
    return list && list->is_array() ? *list : kEmpty;
}

QString textOf(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    return value && value->is_string() ? JsonRead::toString(*value) : QString();
}

} // namespace

MemberActivity MemberActivity::fromJson(const Json &json)
{
    MemberActivity activity;
    activity.totalUsd =
        orgNumberValue(JsonRead::firstPresent(json, {"totalUsd", "total_usd"})).value_or(0);
    for (const Json &entry : listOf(json, "byModel", "by_model")) {
        // Entries that are not objects are dropped, but one without a name is kept with its
        // amount.
        if (entry.is_object())
            activity.byModel.append(
                {textOf(entry, "model"), orgNumberValue(JsonRead::find(entry, "usd")).value_or(0)});
    }
    for (const Json &entry : listOf(json, "byDay", "by_day")) {
        if (entry.is_object())
            activity.byDay.append(
                {textOf(entry, "day"), orgNumberValue(JsonRead::find(entry, "usd")).value_or(0)});
    }
    return activity;
}
