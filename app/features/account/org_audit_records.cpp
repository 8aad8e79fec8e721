/*
 * Reads audit pages from JSON into plain records and maps actions to and from their wire names.
 * OrgAuditPage::fromJson() is the outermost step and fills its events and cursor from the nested
 * records. One table of wire names serves the filter list and both directions of the mapping.
 * Event fields that are missing or of the wrong type fall back to defaults instead of failing the
 * page.
 */
#include "features/account/org_audit_records.h"

#include "core/iso_date_time.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// The row order is the filter's order. An enumerator without a row is not offered in the filter,
// is never parsed from text and has an empty wire value.
constexpr std::pair<OrgAuditAction, const char *> kWireValues[] = {
    {OrgAuditAction::quotaSet, "quota.set"},
    {OrgAuditAction::memberFreeze, "member.freeze"},
    {OrgAuditAction::memberRoleChange, "member.role_change"},
    {OrgAuditAction::memberRemove, "member.remove"},
    {OrgAuditAction::memberInvite, "member.invite"},
    {OrgAuditAction::memberAccept, "member.accept"},
    {OrgAuditAction::memberTag, "member.tag"},
};

std::optional<QString>
optionalText(const Json &json, std::string_view first, std::string_view second)
{
    const Json *value = JsonRead::firstPresent(json, {first, second});
    // A value that is not a string, such as a number, counts as absent and is not converted.
    if (!value || !value->is_string())
        return std::nullopt;
    return JsonRead::toString(*value);
}

Json objectOf(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    return value && value->is_object() ? *value : Json::object();
}

} // namespace

QList<OrgAuditAction> orgAuditFilterActions()
{
    QList<OrgAuditAction> actions;
    for (const auto &[action, wire] : kWireValues)
        actions.append(action);
    return actions;
}

OrgAuditAction orgAuditActionFromJson(const QString &text)
{
    for (const auto &[action, wire] : kWireValues) {
        if (text == QLatin1String(wire))
            return action;
    }
    return OrgAuditAction::unknown;
}

QString orgAuditActionWireValue(OrgAuditAction action)
{
    for (const auto &[candidate, wire] : kWireValues) {
        if (candidate == action)
            return QString::fromLatin1(wire);
    }
    return {};
}

OrgAuditCursor OrgAuditCursor::fromJson(const Json &json)
{
    // A missing part becomes an empty string, so a cursor object always yields a cursor.
    return {optionalText(json, "before_ts", "beforeTs").value_or(QString()),
            optionalText(json, "before_id", "beforeId").value_or(QString())};
}

OrgAuditEvent OrgAuditEvent::fromJson(const Json &json)
{
    OrgAuditEvent event;
    event.actorLabel = optionalText(json, "actor_label", "actorLabel");
    event.targetUserId = optionalText(json, "target_user_id", "targetUserId");
    event.targetLabel = optionalText(json, "target_label", "targetLabel");
    if (const Json *action = JsonRead::find(json, "action"); action && action->is_string())
        event.rawAction = JsonRead::toString(*action);
    // rawAction is kept beside the enumerator so that an action without a table row can still be
    // shown by its wire name.
    event.action = orgAuditActionFromJson(event.rawAction);
    event.before = objectOf(json, "before");
    event.after = objectOf(json, "after");
    std::optional<QDateTime> created;
    if (const Json *value = JsonRead::find(json, "created_at"); value && value->is_string())
        created = readIsoDateTime(JsonRead::toString(*value));
    // A default QDateTime would be invalid and format as an empty string.
    event.createdAt = created.value_or(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
    return event;
}

OrgAuditPage OrgAuditPage::fromJson(const Json &json)
{
    OrgAuditPage page;
    page.events = JsonRead::records<OrgAuditEvent>(JsonRead::array(json, "events"));
    // Without a cursor object nextCursor stays empty, which marks the last page.
    if (const Json *cursor = JsonRead::find(json, "nextCursor"); cursor && cursor->is_object())
        page.nextCursor = OrgAuditCursor::fromJson(*cursor);
    return page;
}
