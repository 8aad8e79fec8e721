/*
 * Turns an audit event into the strings of its card. card() drives the rest: changedKeys() picks
 * the fields to show, then fieldLabel() and value() write one line for each. Comparing and
 * displaying are separate paths: textForm() decides whether a field counts as changed, while
 * value() decides how it reads, with the key choosing the unit. Nothing is kept between calls, so
 * a caller can format the same event again with another string table.
 */
#include "features/account/org_audit_format.h"

#include "core/credit_units.h"
#include "core/strings/app_strings.h"
#include "features/account/account_texts.h"
#include "features/account/org_page_format.h"

using namespace Qt::StringLiterals;

namespace OrgAuditFormat {

QString actionLabel(const AppStrings &strings, OrgAuditAction action, const QString &raw)
{
    const AccountTexts texts(strings);
    switch (action) {
    case OrgAuditAction::quotaSet:
        return texts.auditActionQuotaSet();
    case OrgAuditAction::memberFreeze:
        return texts.auditActionMemberFreeze();
    case OrgAuditAction::memberRoleChange:
        return texts.auditActionRoleChange();
    case OrgAuditAction::memberRemove:
        return texts.auditActionMemberRemove();
    case OrgAuditAction::memberInvite:
        return texts.auditActionMemberInvite();
    case OrgAuditAction::memberAccept:
        return texts.auditActionMemberAccept();
    case OrgAuditAction::memberTag:
        return texts.auditActionMemberTag();
    // Handled after the switch. With no default label, a compiler that warns about unhandled
    // enumerators points here when one is added.
    case OrgAuditAction::unknown:
        break;
    }
    return raw.isEmpty() ? texts.auditActionUnknown() : raw;
}

QString fieldLabel(const AppStrings &strings, const QString &key)
{
    const AccountTexts texts(strings);
    if (key == u"quota_usd")
        return texts.quotaFieldLabel();
    if (key == u"compute_quota_usd")
        return texts.computeFieldLabel();
    if (key == u"storage_quota_gb")
        return texts.storageFieldLabel();
    if (key == u"hard_cap")
        return texts.hardCapLabel();
    if (key == u"compute_hard_cap")
        return texts.computeHardCapLabel();
    if (key == u"storage_hard_cap")
        return texts.storageHardCapLabel();
    if (key == u"status")
        return texts.auditStatusLabel();
    if (key == u"tags")
        return texts.auditTagsLabel();
    if (key == u"alert_threshold_pct")
        return texts.auditAlertThresholdLabel();
    return key;
}

QString textForm(const Json *value)
{
    if (!value || value->is_null())
        return u"null"_s;
    if (value->is_string())
        return JsonRead::toString(*value);
    if (value->is_array()) {
        // As a list prints: its entries' own text forms between brackets.
        QStringList entries;
        // Recursion lets nested lists print the same way: ["a", [1, 2]] becomes [a, [1, 2]].
        for (const Json &entry : *value)
            entries.append(textForm(&entry));
        return u"["_s + entries.join(u", "_s) + u"]"_s;
    }
    return QString::fromStdString(value->dump());
}

QString value(const AppStrings &strings, const QString &key, const Json &value)
{
    const AccountTexts texts(strings);
    // Covers both an explicit JSON null and a key that one side lacks, for which card() passes
    // Json().
    if (value.is_null())
        return texts.auditNoneValue();
    if (value.is_boolean())
        return value.get<bool>() ? texts.auditOnValue() : texts.auditOffValue();
    if (value.is_array()) {
        // Joining no entries would give an empty string and leave a gap in the card's line.
        if (value.empty())
            return texts.auditNoneValue();
        QStringList entries;
        for (const Json &entry : value)
            entries.append(textForm(&entry));
        return entries.join(u", "_s);
    }
    if (value.is_string()) {
        const QString text = JsonRead::toString(value);
        // These two words are translated whatever the key is; other text is shown as stored.
        if (text == u"frozen")
            return texts.frozenLabel();
        if (text == u"active")
            return strings.activeStatusLabel();
        return text;
    }
    // An object, for example, is shown as its JSON text. This has to come before get<double>(),
    // which throws on anything that is not a number.
    if (!value.is_number())
        return textForm(&value);
    const double number = value.get<double>();
    // From here the key picks the unit. A numeric key without a branch of its own ends in money(),
    // so a new field that is not an amount of money needs a branch here.
    if (key == u"quota_usd" || key == u"compute_quota_usd")
        return formatCredits(number, strings.creditsUnit());
    if (key == u"storage_quota_gb")
        return OrgPageFormat::plainAmount(number) + u" GB"_s;
    if (key == u"alert_threshold_pct")
        return OrgPageFormat::plainAmount(number) + u"%"_s;
    return OrgPageFormat::money(number);
}

QStringList changedKeys(const Json &before, const Json &after)
{
    QStringList keys;
    if (before.is_object()) {
        for (auto it = before.begin(); it != before.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    }
    if (after.is_object()) {
        for (auto it = after.begin(); it != after.end(); ++it) {
            // Keeps a key that both sides hold from being listed twice. With before {a: 1, b: 2}
            // and after {b: 2, c: 4} the list is a, b, c, and the filter below then drops b.
            if (!before.is_object() || !before.contains(it.key()))
                keys.append(QString::fromStdString(it.key()));
        }
    }
    keys.removeIf([&before, &after](const QString &key) {
        const std::string name = key.toStdString();
        return textForm(JsonRead::find(before, name)) == textForm(JsonRead::find(after, name));
    });
    return keys;
}

QString dateTime(const QDateTime &moment)
{
    // Converting can move the date: 23:30 UTC reads as 01:30 on the next day for a viewer at
    // UTC+2.
    return moment.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

Card card(const AppStrings &strings, const OrgAuditEvent &event)
{
    const AccountTexts texts(strings);
    Card card;
    card.title = actionLabel(strings, event.action, event.rawAction);
    card.time = dateTime(event.createdAt);
    card.actor =
        texts.auditActorLabel() + u": "_s + event.actorLabel.value_or(texts.auditSystemActor());
    // Falls back from the label to the user id, then to the none text.
    card.target = texts.auditTargetLabel() + u": "_s +
                  event.targetLabel.value_or(event.targetUserId.value_or(texts.auditNoneValue()));
    const QStringList keys = changedKeys(event.before, event.after);
    for (const QString &key : keys) {
        const std::string name = key.toStdString();
        const Json *before = JsonRead::find(event.before, name);
        const Json *after = JsonRead::find(event.after, name);
        card.changes.append(fieldLabel(strings, key) + u": "_s +
                            value(strings, key, before ? *before : Json()) + u" -> "_s +
                            value(strings, key, after ? *after : Json()));
    }
    // Set from keys before the placeholder line is added, so a card with one entry in changes can
    // still be unchanged.
    card.changed = !keys.isEmpty();
    if (!card.changed)
        card.changes.append(texts.auditNoFieldChanges());
    return card;
}

} // namespace OrgAuditFormat
