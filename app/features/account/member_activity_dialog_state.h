/*
 * Holds what the dialog shows and lets it follow along: load() changes the fields and changed()
 * tells the listener to read them again.
 */
#pragma once

#include "core/task_owner.h"
#include "features/account/member_activity.h"
#include "features/account/member_quota_records.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class OrgManagementService;

// The state of one member's activity dialog: loading, the activity, or the failure's text.
class MemberActivityDialogState : public QObject
{
    Q_OBJECT

public:
    MemberActivityDialogState(MemberQuotaMember member,
                              OrgManagementService &service,
                              QObject *parent = nullptr);

    const MemberQuotaMember &member() const { return m_member; }
    bool isLoading() const { return m_loading; }
    const std::optional<MemberActivity> &activity() const { return m_activity; }
    const std::optional<QString> &errorMessage() const { return m_error; }

    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    MemberQuotaMember m_member;
    // Held by reference, so it must outlive this object.
    OrgManagementService &m_service;
    bool m_loading = false;
    // Stays empty until a first load succeeds, then is kept through later loads and failures.
    std::optional<MemberActivity> m_activity;
    // Cleared whenever a load starts.
    std::optional<QString> m_error;
    TaskOwner m_tasks;
};
