#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The audit trail of an organisation's administrative changes, one page at a time.

// In the order of the log's filter; unknown is never sent.
enum class OrgAuditAction {
    quotaSet,
    memberFreeze,
    memberRoleChange,
    memberRemove,
    memberInvite,
    memberAccept,
    memberTag,
    unknown,
};

// Every action but unknown, in filter order.
QList<OrgAuditAction> orgAuditFilterActions();
// The first action whose wire value equals text exactly, else unknown.
OrgAuditAction orgAuditActionFromJson(const QString &text);
// Empty for unknown.
QString orgAuditActionWireValue(OrgAuditAction action);

// Where the next page continues; opaque, sent back unchanged.
struct OrgAuditCursor
{
    QString beforeTs;
    QString beforeId;

    static OrgAuditCursor fromJson(const Json &json);
    bool operator==(const OrgAuditCursor &) const = default;
};

struct OrgAuditEvent
{
    std::optional<QString> actorLabel;
    std::optional<QString> targetUserId;
    std::optional<QString> targetLabel;
    OrgAuditAction action = OrgAuditAction::unknown;
    QString rawAction;
    Json before = Json::object();
    Json after = Json::object();
    // The epoch when missing or unreadable.
    QDateTime createdAt;

    static OrgAuditEvent fromJson(const Json &json);
};

struct OrgAuditPage
{
    QList<OrgAuditEvent> events;
    std::optional<OrgAuditCursor> nextCursor;

    static OrgAuditPage fromJson(const Json &json);
};
