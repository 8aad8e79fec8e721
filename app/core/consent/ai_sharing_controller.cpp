/*
 * Decides whether AI request data may be sent for the current user. authorize() joins or starts
 * one run, which loads the consent state from the server, asks through the prompt if consent is
 * missing, and posts the answer back. The user id taken at the start is compared again after each
 * wait, so consent given by one account never counts for another.
 */
#include "core/consent/ai_sharing_controller.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/api_session.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPath = u"/api/legal/ai-sharing"_s;
const QString kUnavailable = u"AI sharing permission is unavailable."_s;
const QString kNotAllowed = u"AI data sharing was not allowed. Nothing was sent."_s;

// A missing key or a non-boolean value counts as false, so unclear answers never pass as consent.
bool isTrue(const Json &state, std::string_view key)
{
    const Json *value = JsonRead::find(state, key);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace

AiSharingController::AiSharingController(ApiClient &api,
                                         ApiSession &session,
                                         AiSharingPrompt prompt)
    : m_api(api), m_session(session), m_prompt(std::move(prompt))
{}

AiSharingController::~AiSharingController() = default;

QCoro::Task<Json> AiSharingController::load()
{
    ApiClient::Options options;
    QCoro::Task<HttpResponse> request = m_api.get(kPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json state = response.json();
    if (state.is_null())
        throw ApiRequestException(u"ai_sharing_state_missing"_s);
    co_return state;
}

QCoro::Task<> AiSharingController::authorize()
{
    // A finished run is not reused, whether it succeeded or failed; the next caller fetches the
    // state afresh.
    if (!m_inFlight.isValid() || m_inFlight.isFinished())
        m_inFlight = SharedTask<void>(runAuthorize());
    // The local copy keeps this caller on its own run even if m_inFlight is replaced while it
    // waits.
    const SharedTask<void> flight = m_inFlight;
    co_await flight;
}

QCoro::Task<> AiSharingController::runAuthorize()
{
    // Tested first after each wait, so that the members are not read once it has turned false.
    const TaskOwner::Guard alive = m_tasks.guard();
    const QString userId = m_session.userId();
    if (userId.isEmpty())
        throw ApiLoginRequiredException(u"Login required"_s);
    QCoro::Task<Json> loading = load();
    const Json state = co_await std::move(loading);
    if (!alive || m_session.userId() != userId)
        throw ApiLoginRequiredException(u"Login required"_s);
    if (isTrue(state, "accepted"))
        co_return;

    // Checked only now, so a controller without a prompt still authorises users who have already
    // accepted.
    if (!m_prompt)
        throw ApiRequestException(kUnavailable);
    QCoro::Task<std::optional<bool>> asking = m_prompt(state);
    const std::optional<bool> allowed = co_await std::move(asking);
    // Comparing with true makes both false and none a refusal.
    if (!alive || allowed != true || m_session.userId() != userId)
        throw ApiRequestException(kNotAllowed);

    ApiClient::Options recording;
    const Json *version = JsonRead::find(state, "version");
    // Sends back the version from the state the user was shown, or null if it had none.
    recording.data = Json{{"accepted", true}, {"version", version ? *version : Json()}};
    QCoro::Task<HttpResponse> request = m_api.post(kPath, std::move(recording));
    const HttpResponse response = co_await std::move(request);
    // The server's answer must itself say accepted; a completed request alone is not enough.
    if (!alive || !isTrue(response.json(), "accepted") || m_session.userId() != userId)
        throw ApiRequestException(u"Could not record AI sharing permission."_s);
}

QCoro::Task<> AiSharingController::revoke()
{
    ApiClient::Options options;
    options.data = Json{{"accepted", false}};
    QCoro::Task<HttpResponse> request = m_api.post(kPath, std::move(options));
    co_await std::move(request);
}

// The stored callback holds a reference, so the controller must outlive the client's use of it.
void installAiSharingAuthorizer(ApiClient &client, AiSharingController &controller)
{
    client.setAiSharingAuthorizer([&controller]() -> QCoro::Task<> {
        QCoro::Task<> authorizing = controller.authorize();
        co_await std::move(authorizing);
    });
}
