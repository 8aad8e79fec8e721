#pragma once

#include "features/account/member_activity.h"
#include "features/account/member_quota_records.h"
#include "features/account/org_audit_records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ApiClient;

// The client of organisation members, quotas and the audit log. Created once by the root; pages
// borrow it. Every call is for the organisation the session holds as current when it is sent;
// failures are the client's ApiRequestException, never retried here.
class OrgManagementService
{
public:
    explicit OrgManagementService(ApiClient &apiClient);

    // The quota and the members, both asked at once; fails as a whole with the first failure.
    QCoro::Task<MemberQuotaSnapshot> loadMemberQuotas();
    QCoro::Task<> saveMemberQuota(MemberQuotaUpdate update, QString userId);
    QCoro::Task<MemberActivity> loadMemberActivity(QString userId);
    // One page of the trail: the first without a cursor; every action without a filter.
    QCoro::Task<OrgAuditPage> loadAuditEvents(std::optional<OrgAuditAction> action,
                                              std::optional<OrgAuditCursor> cursor);

    // "/api/org/members/<id><suffix>" with the id as one encoded segment.
    static QString memberPath(const QString &userId, const QString &suffix);

private:
    ApiClient &m_apiClient;
};
