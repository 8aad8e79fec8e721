#pragma once

#include "core/task_owner.h"
#include "features/account/org_audit_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

class AuthSessionController;
class OrgManagementService;

// The state of the audit log: the events shown, the cursor of the next page, the action
// filter, the loading flag and the last failure's text. Only the newest load is applied, and
// a next page extends only the list it continues (same filter and organisation); otherwise
// the first page loads instead.
class OrgAuditLogPageState : public QObject
{
    Q_OBJECT

public:
    OrgAuditLogPageState(AuthSessionController &session,
                         OrgManagementService &service,
                         QObject *parent = nullptr);

    bool isSignedIn() const;
    bool isLoading() const { return m_loading; }
    const QList<OrgAuditEvent> &events() const { return m_events; }
    const std::optional<OrgAuditCursor> &nextCursor() const { return m_nextCursor; }
    const std::optional<OrgAuditAction> &filter() const { return m_filter; }
    const std::optional<QString> &errorMessage() const { return m_error; }

    // The first load, when someone is signed in.
    void start();
    // reset: the first page replaces the list; else the next page is appended.
    QCoro::Task<> load(bool reset);
    QCoro::Task<> setFilter(std::optional<OrgAuditAction> filter);

Q_SIGNALS:
    void changed();
    // Only the events appended since the last change; the list view adds just those.
    void eventsAppended(qsizetype first);
    // A first page replaced the list.
    void eventsReplaced();

private:
    AuthSessionController &m_session;
    OrgManagementService &m_service;
    bool m_loading = false;
    QList<OrgAuditEvent> m_events;
    std::optional<OrgAuditCursor> m_nextCursor;
    std::optional<OrgAuditAction> m_filter;
    std::optional<QString> m_error;
    // The organisation and filter the shown list was loaded for.
    QString m_listOrg;
    std::optional<OrgAuditAction> m_listFilter;
    TaskOwner m_tasks;
};
