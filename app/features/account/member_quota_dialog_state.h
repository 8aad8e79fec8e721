#pragma once

#include "core/json.h"
#include "core/task_owner.h"
#include "features/account/member_quota_records.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The state of the quota dialog of one member: the four texts and four switches, filled from
// the member's configuration, the saving flag and the failure. changed() is the dialog's
// rebuild: typing does not emit it, so whether limits are offered for clearing follows the
// texts as they stood at the last change.
class MemberQuotaDialogState : public QObject
{
    Q_OBJECT

public:
    using SaveAction = std::function<QCoro::Task<>(MemberQuotaUpdate update)>;

    enum class Field { quota, computeQuota, storageQuota, tags };
    enum class Switch { hardCap, computeHardCap, storageHardCap, frozen };
    enum class Failure { none, invalidNumber, saveFailed };

    // A limit field's reading: valid with no value for a blank text (no limit).
    struct Parsed
    {
        bool valid = false;
        std::optional<Json> value;
    };

    MemberQuotaDialogState(MemberQuotaMember member,
                           bool personal,
                           SaveAction save,
                           QObject *parent = nullptr);

    // Trimmed; blank is no limit; otherwise an optional sign, digits with an optional
    // fraction and exponent, finite and at least 0. An integer stays an integer.
    static Parsed parseNonNegative(const QString &text);

    const MemberQuotaMember &member() const { return m_member; }
    bool isPersonal() const { return m_personal; }
    QString text(Field field) const;
    bool isOn(Switch which) const;
    bool isSaving() const { return m_saving; }
    Failure failure() const { return m_failure; }
    // Any limit text (as of the last rebuild) not blank, or any switch on.
    bool hasLimits() const;

    // Typing: no rebuild.
    void setText(Field field, const QString &text);
    void setOn(Switch which, bool on);
    void clearLimits();
    QCoro::Task<> submit();

Q_SIGNALS:
    void changed();
    // The save succeeded: the dialog closes with true.
    void saved();

private:
    void rebuild();
    std::optional<Json> limitValue(Field field, const Parsed &parsed) const;

    MemberQuotaMember m_member;
    bool m_personal = false;
    SaveAction m_save;
    QString m_texts[4];
    QString m_initialTexts[4];
    QString m_rebuiltTexts[4];
    bool m_switches[4] = {false, false, false, false};
    bool m_saving = false;
    Failure m_failure = Failure::none;
    TaskOwner m_tasks;
};
