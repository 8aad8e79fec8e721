/*
 * Sends the account deletion calls through the shared ApiClient and turns the answers into
 * records. Each action goes through post, and requestOf then extracts the request that the server
 * returns. A successful HTTP answer is not enough: if the part a caller depends on is missing, a
 * FormatException is thrown, so no half-empty result reaches the page. The service keeps no state
 * between calls.
 */
#include "features/account/account_deletion_service.h"

#include "core/api/api_client.h"
#include "core/api/encode_path_segment.h"
#include "core/format_exception.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRequestsPath = u"/api/account/deletion-requests"_s;

// Request "r1" with action "cancel" gives /api/account/deletion-requests/r1/cancel. Only the id is
// encoded; the action is inserted as it stands and has to be a plain path segment.
QString requestPath(const QString &requestId, const QString &action)
{
    return kRequestsPath + u'/' + encodePathSegment(requestId) + u'/' + action;
}

// The "request" object of an answer, or a FormatException with message.
AccountDeletionRequestSummary requestOf(const Json &answer, const QString &message)
{
    const Json *request = JsonRead::find(answer, "request");
    if (!request || !request->is_object())
        throw FormatException(message);
    return AccountDeletionRequestSummary::fromJson(*request);
}

} // namespace

// Only a reference is kept, so the client has to outlive this service and its running tasks.
AccountDeletionService::AccountDeletionService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<AccountDeletionOverview> AccountDeletionService::loadOverview()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/account/deletion/eligibility"_s);
    const Json &answer = response.json();
    const Json *eligibility = JsonRead::find(answer, "eligibility");
    if (!eligibility || !eligibility->is_object())
        throw FormatException(u"Missing account deletion eligibility"_s);
    AccountDeletionOverview overview;
    overview.eligibility = AccountDeletionEligibility::fromJson(*eligibility);
    // Having no open request is a normal state, so a missing, null or otherwise shaped value
    // leaves openRequest empty instead of failing like the eligibility above.
    const Json *request = JsonRead::find(answer, "active_request");
    if (request && request->is_object())
        overview.openRequest = AccountDeletionRequestSummary::fromJson(*request);
    // Missing or null means that no providers are linked.
    if (const Json *providers = JsonRead::find(answer, "oauth_providers");
        providers && !providers->is_null()) {
        // A provider list of another shape is a broken answer, not "no providers": reading it
        // as none would offer the e-mail confirmation to an account that has no password.
        if (!providers->is_array())
            throw FormatException(u"oauth_providers is not a list"_s);
        // Entries that are not texts are skipped. Names are kept as sent, including ones the
        // application does not know.
        for (const Json &provider : *providers) {
            if (provider.is_string())
                overview.oauthProviders.append(provider.get<QString>());
        }
    }
    co_return overview;
}

Json AccountDeletionService::requestBody(
    const AccountDeletionAcknowledgements &acknowledgements,
    const QString &confirmation,
    const QList<AccountDeletionOrganizationDisposition> &dispositions,
    const QString &languageCode,
    const QString &policyVersion)
{
    Json list = Json::array();
    for (const AccountDeletionOrganizationDisposition &disposition : dispositions)
        list.push_back(disposition.toJson());
    // Only the exact code "zh" selects Chinese; "zh-TW", for example, is sent as "en".
    return Json::object({{"confirmation", confirmation.trimmed()},
                         {"locale", languageCode == u"zh" ? "zh" : "en"},
                         {"policy_version", policyVersion},
                         {"organization_dispositions", std::move(list)},
                         {"acknowledgements", acknowledgements.toJson()}});
}

QCoro::Task<AccountDeletionRequestSummary>
AccountDeletionService::requestDeletion(AccountDeletionAcknowledgements acknowledgements,
                                        QString confirmation,
                                        QList<AccountDeletionOrganizationDisposition> dispositions,
                                        QString languageCode,
                                        QString policyVersion)
{
    // The body is built completely before the first suspension. The arguments are taken by value
    // because a coroutine keeps its own copies, while references could dangle once the caller
    // moves on.
    std::optional<Json> body =
        requestBody(acknowledgements, confirmation, dispositions, languageCode, policyVersion);
    const Json answer = co_await post(kRequestsPath, std::move(body));
    co_return requestOf(answer, u"Missing account deletion request"_s);
}

QCoro::Task<AccountDeletionRequestSummary> AccountDeletionService::cancelRequest(QString requestId)
{
    // nullopt posts without data, which differs from posting a JSON null.
    const Json answer = co_await post(requestPath(requestId, u"cancel"_s), std::nullopt);
    co_return requestOf(answer, u"Missing canceled account deletion request"_s);
}

QCoro::Task<AccountDeletionRequestSummary>
AccountDeletionService::resendVerificationEmail(QString requestId)
{
    const Json answer = co_await post(requestPath(requestId, u"resend"_s), std::nullopt);
    // The flag has to be the boolean true. A false, a missing flag or the text "true" counts as a
    // failed resend, even when the answer carries a valid request.
    const Json *sent = JsonRead::find(answer, "email_sent");
    const QString message = u"Verification email was not sent"_s;
    if (!sent || !sent->is_boolean() || !sent->get<bool>())
        throw FormatException(message);
    co_return requestOf(answer, message);
}

QCoro::Task<QString> AccountDeletionService::createReauthChallenge()
{
    const Json answer = co_await post(u"/api/account/deletion/reauth"_s, std::nullopt);
    const Json *challenge = JsonRead::find(answer, "challenge");
    // An empty challenge is refused, but any other text is returned exactly as sent, without the
    // trimming the record readers do.
    if (!challenge || !challenge->is_string() || challenge->get_ref<const std::string &>().empty())
        throw FormatException(u"Missing deletion reauthentication challenge"_s);
    co_return challenge->get<QString>();
}

QCoro::Task<Json> AccountDeletionService::post(QString path, std::optional<Json> body)
{
    ApiCallOptions options;
    if (body)
        options.data = std::move(*body);
    // The header is set for calls without a body too, so cancel, resend and reauth send the same
    // content type as a new request.
    options.headers.set(u"content-type"_s, u"application/json"_s);
    // path and response live in the coroutine frame, so path stays valid during the wait. The
    // caller receives its own Json, independent of the response that ends here.
    const HttpResponse response = co_await m_apiClient.post(path, std::move(options));
    co_return response.json();
}
