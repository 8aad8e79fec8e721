#pragma once

#include "core/json.h"
#include "features/account/org_audit_records.h"

#include <QDateTime>
#include <QStringList>

class AppStrings;

// How the audit log writes actions, fields and their values, in the language of strings.
namespace OrgAuditFormat {

// For unknown: the raw text when not empty, else "Unknown".
QString actionLabel(const AppStrings &strings, OrgAuditAction action, const QString &raw = {});
// Any key without a label of its own is returned unchanged.
QString fieldLabel(const AppStrings &strings, const QString &key);
// value is null for a missing value.
QString value(const AppStrings &strings, const QString &key, const Json &value);
// The keys of before, then those only after holds, whose values differ in text form (a
// missing value reads "null", and texts read unquoted, so 1 and "1" are equal).
QStringList changedKeys(const Json &before, const Json &after);
// Local time as "yyyy-MM-dd HH:mm".
QString dateTime(const QDateTime &moment);
// The text form a change is compared by.
QString textForm(const Json *value);

// The lines of one event's card.
struct Card
{
    QString title;
    QString time;
    QString actor;
    QString target;
    // "label: before -> after" per changed field; "No field changes" when none changed.
    QStringList changes;
    bool changed = false;
};
Card card(const AppStrings &strings, const OrgAuditEvent &event);

} // namespace OrgAuditFormat
