/*
 * Turns each organisation call into a request on the borrowed ApiClient and reads the JSON answer
 * into records. The calls are coroutines that suspend until the answer is in, so the client has to
 * outlive them. loadMemberQuotas joins two requests through settle, which holds back a failure so
 * that both have ended before one is thrown on.
 */
#include "features/account/org_management_service.h"

#include "core/api/api_client.h"
#include "core/api/encode_path_segment.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A request's answer or its failure, stamped with the order in which it ended.
struct Outcome
{
    HttpResponse response;
    std::exception_ptr failure;
    int endedAs = 0;
};

// Keeps an exception as a value instead of throwing it. The counter is shared by the requests of
// one load, so the first to end gets 1 and the second 2. Both parameters are taken by value, so
// they live in the coroutine's frame while it is suspended.
QCoro::Task<Outcome> settle(QCoro::Task<HttpResponse> request, std::shared_ptr<int> ended)
{
    Outcome outcome;
    try {
        outcome.response = co_await std::move(request);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.endedAs = ++*ended;
    co_return outcome;
}

} // namespace

OrgManagementService::OrgManagementService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QString OrgManagementService::memberPath(const QString &userId, const QString &suffix)
{
    return u"/api/org/members/"_s + encodePathSegment(userId) + suffix;
}

QCoro::Task<MemberQuotaSnapshot> OrgManagementService::loadMemberQuotas()
{
    const auto ended = std::make_shared<int>(0);
    // Both go out before either is awaited.
    const QString quotaPath = u"/api/org/quota"_s;
    const QString membersPath = u"/api/org/members"_s;
    QCoro::Task<HttpResponse> quotaGet = m_apiClient.get(quotaPath);
    QCoro::Task<HttpResponse> membersGet = m_apiClient.get(membersPath);
    QCoro::Task<Outcome> quotaRequest = settle(std::move(quotaGet), ended);
    QCoro::Task<Outcome> membersRequest = settle(std::move(membersGet), ended);
    const Outcome quota = co_await std::move(quotaRequest);
    const Outcome members = co_await std::move(membersRequest);
    // The lower number failed first. If members ended as 1 and quota as 2, 2 < 1 is false and the
    // members failure is thrown.
    if (quota.failure && members.failure)
        std::rethrow_exception(quota.endedAs < members.endedAs ? quota.failure : members.failure);
    if (quota.failure)
        std::rethrow_exception(quota.failure);
    if (members.failure)
        std::rethrow_exception(members.failure);

    MemberQuotaSnapshot snapshot;
    const Json &membersBody = members.response.json();
    snapshot.members =
        JsonRead::records<MemberQuotaMember>(JsonRead::array(membersBody, "members"));
    // With a JSON null body the snapshot's quota keeps its default value.
    const Json &quotaBody = quota.response.json();
    if (!quotaBody.is_null())
        snapshot.quota = OrgQuota::fromJson(quotaBody);
    co_return snapshot;
}

// The update and the id are taken by value because a reference parameter could dangle once the
// coroutine has suspended.
QCoro::Task<> OrgManagementService::saveMemberQuota(MemberQuotaUpdate update, QString userId)
{
    ApiCallOptions options;
    options.data = update.toJson();
    options.headers.set(u"content-type"_s, u"application/json"_s);
    const QString path = memberPath(userId, u"/quota"_s);
    co_await m_apiClient.patch(path, std::move(options));
}

QCoro::Task<MemberActivity> OrgManagementService::loadMemberActivity(QString userId)
{
    const QString path = memberPath(userId, u"/usage"_s);
    const HttpResponse response = co_await m_apiClient.get(path);
    // The result points into the response, which therefore stays a local until the record is
    // built. A missing activity, or one that is not an object, is read as an empty object.
    const Json *activity = JsonRead::find(response.json(), "activity");
    co_return MemberActivity::fromJson(activity && activity->is_object() ? *activity
                                                                         : Json::object());
}

QCoro::Task<OrgAuditPage>
OrgManagementService::loadAuditEvents(std::optional<OrgAuditAction> action,
                                      std::optional<OrgAuditCursor> cursor)
{
    ApiCallOptions options;
    // An unknown action is sent as no filter at all, so it asks for the same page as a call
    // without an action.
    if (action && *action != OrgAuditAction::unknown)
        options.queryParameters["action"] = orgAuditActionWireValue(*action);
    if (cursor) {
        options.queryParameters["before_ts"] = cursor->beforeTs;
        options.queryParameters["before_id"] = cursor->beforeId;
    }
    const QString path = u"/api/org/audit"_s;
    const HttpResponse response = co_await m_apiClient.get(path, std::move(options));
    co_return OrgAuditPage::fromJson(response.json());
}
