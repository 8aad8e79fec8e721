/*
 * Turns the service's quota JSON into plain records and a quota change back into JSON. Reading
 * runs from the outer record inwards: MemberQuotaMember::fromJson calls
 * MemberQuotaConfig::fromJson, and OrgQuota::fromJson calls OrgQuotaCycle::fromJson, with the
 * small value readers underneath. A field of the wrong type is treated like a missing one, so one
 * odd value costs that field and not the whole record.
 */
#include "features/account/member_quota_records.h"

using namespace Qt::StringLiterals;

namespace {

// The first key's value, or the second's when the first is missing or null.
const Json *eitherKey(const Json &json, std::string_view first, std::string_view second)
{
    return JsonRead::firstPresent(json, {first, second});
}

// Numbers are not turned into text: a userId of 42 gives none here, and so an empty id in the
// member record.
std::optional<QString> textValue(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return JsonRead::toString(*value);
}

// True when either key holds JSON true; the text "true" or 1 does not count.
bool eitherTrue(const Json &json, std::string_view first, std::string_view second)
{
    // Both keys are looked at, so false under the first does not hide true under the second. The
    // type is checked before get<bool>(), which throws on other types.
    const Json *a = JsonRead::find(json, first);
    const Json *b = JsonRead::find(json, second);
    return (a && a->is_boolean() && a->get<bool>()) || (b && b->is_boolean() && b->get<bool>());
}

} // namespace

MemberQuotaStatus memberQuotaStatusFromJson(const Json &value)
{
    // The match is case-sensitive, so "Frozen" reads as active. The string check must come first
    // because get_ref throws on another type.
    return value.is_string() && value.get_ref<const std::string &>() == "frozen"
               ? MemberQuotaStatus::frozen
               : MemberQuotaStatus::active;
}

QString memberQuotaStatusWireValue(MemberQuotaStatus status)
{
    return status == MemberQuotaStatus::frozen ? u"frozen"_s : u"active"_s;
}

std::optional<double> orgNumberValue(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    // " 12.5 " gives 12.5, while "" and "12 USD" fail to parse and give none rather than 0.
    if (value->is_string()) {
        bool ok = false;
        const double parsed = JsonRead::toString(*value).trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

OrgQuotaCycle OrgQuotaCycle::fromJson(const Json &json)
{
    OrgQuotaCycle cycle;
    cycle.cycleStart = textValue(eitherKey(json, "cycleStart", "cycle_start")).value_or(QString());
    cycle.cycleEnd = textValue(eitherKey(json, "cycleEnd", "cycle_end")).value_or(QString());
    return cycle;
}

OrgQuota OrgQuota::fromJson(const Json &json)
{
    OrgQuota quota;
    if (const Json *cycle = JsonRead::find(json, "cycle"); cycle && cycle->is_object())
        quota.cycle = OrgQuotaCycle::fromJson(*cycle);
    // An unknown amount stays none, so callers can tell it from a real 0.
    quota.usedUsd = orgNumberValue(eitherKey(json, "usedUsd", "used_usd"));
    quota.totalUsd = orgNumberValue(eitherKey(json, "totalUsd", "total_usd"));
    return quota;
}

MemberQuotaConfig MemberQuotaConfig::fromJson(const Json &json)
{
    MemberQuotaConfig config;
    config.quotaUsd = orgNumberValue(eitherKey(json, "quotaUsd", "quota_usd"));
    config.hardCap = eitherTrue(json, "hardCap", "hard_cap");
    config.computeQuotaUsd =
        orgNumberValue(eitherKey(json, "computeQuotaUsd", "compute_quota_usd"));
    config.computeHardCap = eitherTrue(json, "computeHardCap", "compute_hard_cap");
    config.storageQuotaGb = orgNumberValue(eitherKey(json, "storageQuotaGb", "storage_quota_gb"));
    config.storageHardCap = eitherTrue(json, "storageHardCap", "storage_hard_cap");
    const Json *status = JsonRead::find(json, "status");
    config.status = status ? memberQuotaStatusFromJson(*status) : MemberQuotaStatus::active;
    config.tags = JsonRead::stringList(json, "tags");
    // Only a missing or unreadable threshold becomes 80; a 0 that was sent stays 0.
    config.alertThresholdPct =
        orgNumberValue(eitherKey(json, "alertThresholdPct", "alert_threshold_pct"))
            .value_or(kDefaultAlertThresholdPct);
    return config;
}

QString MemberQuotaMember::label() const
{
    // Trimming comes before the test, so a display name of spaces falls through to the e-mail.
    const QString name = displayName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    const QString mail = email.value_or(QString()).trimmed();
    if (!mail.isEmpty())
        return mail;
    return userId;
}

MemberQuotaMember MemberQuotaMember::fromJson(const Json &json)
{
    MemberQuotaMember member;
    member.userId = textValue(eitherKey(json, "userId", "user_id")).value_or(QString());
    member.role = textValue(JsonRead::find(json, "role"));
    member.email = textValue(JsonRead::find(json, "email"));
    // Here the underscore key is read first, unlike the other pairs, so display_name wins when
    // both are present.
    member.displayName = textValue(eitherKey(json, "display_name", "displayName"));
    // Missing spend counts as 0, but a missing percentage stays none.
    member.usedUsd = orgNumberValue(eitherKey(json, "usedUsd", "used_usd")).value_or(0);
    member.computeUsd = orgNumberValue(eitherKey(json, "computeUsd", "compute_usd")).value_or(0);
    member.pct = orgNumberValue(JsonRead::find(json, "pct"));
    member.computePct = orgNumberValue(eitherKey(json, "computePct", "compute_pct"));
    if (const Json *config = JsonRead::find(json, "config"); config && config->is_object())
        member.config = MemberQuotaConfig::fromJson(*config);
    return member;
}

Json MemberQuotaUpdate::toJson() const
{
    // Starting from an explicit array makes an empty tag list go out as [] and not as null.
    Json tagList = Json::array();
    for (const QString &tag : tags)
        tagList.push_back(tag);
    // Each inner pair starts with a string, which makes the JSON library build an object and not
    // an array. An unset limit is still written, as null.
    return Json{
        {"quotaUsd", quotaUsd.value_or(Json())},
        {"hardCap", hardCap},
        {"computeQuotaUsd", computeQuotaUsd.value_or(Json())},
        {"computeHardCap", computeHardCap},
        {"storageQuotaGb", storageQuotaGb.value_or(Json())},
        {"storageHardCap", storageHardCap},
        {"status", memberQuotaStatusWireValue(status)},
        {"tags", std::move(tagList)},
    };
}
