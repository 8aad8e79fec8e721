/*
 * Plays the server side of a device sign-in in memory, together with the routes that need its
 * token. A start request stores the expected user and organisation under a new device code,
 * polling that code turns it into a token, and the session, catalogue and gateway routes look the
 * token up. The handlers that need this data share one State and take its mutex before touching
 * it. The verification page changes nothing: approval depends on the number of polls and the
 * expected organisation.
 */
#include "dev_service/dev_agent.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Short, so a sign-in can be watched by hand and tried in tests.
constexpr int kExpiresInSeconds = 60;
constexpr int kIntervalSeconds = 1;
// The poll handler compares the expected organisation with these two ids to choose its outcome;
// other ids are approved as asked.
const QString kTeam = u"org-kestrel-team"_s;
const QString kMemberOrg = u"org-harbor-studio"_s;

struct Grant
{
    QString userId;
    QString orgId;
};

struct Authorization
{
    Grant expected;
    int polls = 0;
};

// One counter numbers both device codes and tokens. On a fresh state the first start gives
// device-1, and its approval then gives cli-token-2.
struct State
{
    std::mutex mutex;
    int next = 0;
    QHash<QString, Authorization> authorizations;
    QHash<QString, Grant> tokens;
};

Json requestJson(const RecordedRequest &request)
{
    // With exceptions turned off, a malformed body parses to a discarded value, which is not an
    // object and so becomes an empty one. Callers can search the result without checking it.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() ? body : Json::object();
}

QString text(const Json &json, const char *key)
{
    // A missing key and a value of another type both read as an empty string.
    const auto found = json.find(key);
    return found != json.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// The token of "authorization: Bearer" or of "x-api-key".
QString presentedToken(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("authorization");
    // The match is case-sensitive, and mid(7) drops the seven characters of the scheme and its
    // space. With another scheme the x-api-key header decides.
    if (authorization.startsWith("Bearer "))
        return QString::fromUtf8(authorization.mid(7));
    return QString::fromUtf8(request.header("x-api-key"));
}

FakeResponse unauthorized()
{
    return FakeResponse::error(401, u"unauthorized"_s, u"Unknown CLI token"_s);
}

// The catalogue of the fixture file, answered per runtime with that runtime's default.
Json catalogue(const Json &fixture, const QString &runtime)
{
    // A fixture body that failed to parse arrives here as a discarded value, on which value()
    // would throw.
    if (!fixture.is_object())
        return {{"models", Json::array()}};
    // A runtime without an entry in "defaults" gets a null default_model.
    const Json defaults = fixture.value("defaults", Json::object());
    return {{"models", fixture.value("models", Json::array())},
            {"default_model", defaults.value(runtime.toStdString(), Json())}};
}

} // namespace

void registerDevAgentDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    // The handlers outlive this function, so each one that needs the state holds a share of it.
    const auto state = std::make_shared<State>();
    // The catalogue is parsed once, at registration, from the first canned answer of the fixture
    // route. Without such a route an empty object stands in, which gives an empty model list.
    const DevServiceRoute *models = fixtures.find(u"GET", u"/api/cli/models");
    const Json fixtureCatalogue =
        models && !models->responses.isEmpty()
            ? Json::parse(models->responses.constFirst().body.toStdString(), nullptr, false)
            : Json::object();

    service.route("POST", "/api/cli/auth/start", [state](const RecordedRequest &request) {
        const Json body = requestJson(request);
        const std::lock_guard lock(state->mutex);
        // The first start on a fresh state gets number 1, hence device-1 and KSTN-1001.
        const int number = ++state->next;
        const QString deviceCode = u"device-%1"_s.arg(number);
        const QString userCode = u"KSTN-%1"_s.arg(1000 + number);
        state->authorizations.insert(
            deviceCode,
            {.expected = {text(body, "expected_user_id"), text(body, "expected_org_id")}});
        // Built from the Host header, so the link leads back to the address the client itself
        // used.
        const QString origin = u"http://"_s + QString::fromUtf8(request.header("host"));
        return FakeResponse::json({{"verification_uri_complete",
                                    (origin + u"/cli/verify?code="_s + userCode).toStdString()},
                                   {"user_code", userCode.toStdString()},
                                   {"device_code", deviceCode.toStdString()},
                                   {"expires_in", kExpiresInSeconds},
                                   {"interval", kIntervalSeconds}});
    });

    service.route("GET", "/cli/verify", [](const RecordedRequest &request) {
        // Escaped because the value is echoed into the page's HTML. The code is not looked up, so
        // an unknown one gets the same page.
        const QString code = request.queryValue(u"code").toHtmlEscaped();
        return FakeResponse::bytes(
            (u"<!doctype html><title>KESTRIN CLI sign-in</title><h1>Sign in the KESTRIN CLI</h1>"
             "<p>Code <b>"_s +
             code + u"</b> is being confirmed for KESTRIN Desktop. You can close this page.</p>"_s)
                .toUtf8(),
            "text/html; charset=utf-8");
    });

    service.route("POST", "/api/cli/auth/poll", [state](const RecordedRequest &request) {
        const QString deviceCode = text(requestJson(request), "device_code");
        const std::lock_guard lock(state->mutex);
        const auto found = state->authorizations.find(deviceCode);
        if (found == state->authorizations.end())
            return FakeResponse::error(400, u"invalid_grant"_s, u"Unknown device code"_s);
        // Counted before the test below: the first poll sees 1 and stays pending, the second sees
        // 2 and can be approved. The entry is kept afterwards, so a third poll issues a further
        // token.
        ++found->polls;
        const Grant &expected = found->expected;
        const bool never = expected.orgId == kMemberOrg;
        if (never || found->polls < 2)
            return FakeResponse::json({{"status", "pending"}});
        // The team is approved from a browser signed in to another organisation.
        const Grant granted{expected.userId,
                            expected.orgId == kTeam ? u"org-elsewhere"_s : expected.orgId};
        const QString token = u"cli-token-%1"_s.arg(++state->next);
        state->tokens.insert(token, granted);
        return FakeResponse::json({{"status", "approved"}, {"token", token.toStdString()}});
    });

    service.route("GET", "/api/cli/session", [state](const RecordedRequest &request) {
        const std::lock_guard lock(state->mutex);
        // An empty token finds nothing, since stored tokens begin with cli-token-.
        const auto found = state->tokens.constFind(presentedToken(request));
        if (found == state->tokens.cend())
            return unauthorized();
        return FakeResponse::json({{"user", {{"id", found->userId.toStdString()}}},
                                   {"org", {{"id", found->orgId.toStdString()}}}});
    });

    // Both families in one answer, an entry without an id, one without a display name, and a
    // Claude default that is not in the list.
    service.route(
        "GET", "/api/cli/models", [state, fixtureCatalogue](const RecordedRequest &request) {
            const std::lock_guard lock(state->mutex);
            if (!state->tokens.contains(presentedToken(request)))
                return unauthorized();
            return FakeResponse::json(catalogue(fixtureCatalogue, request.queryValue(u"runtime")));
        });

    // Makes a handler with a fixed reply that checks the token but does not read the body. It
    // keeps the bare pointer, so the reply must last as long as the route; the string literals
    // passed below do.
    const auto gateway = [state](const char *reply) {
        return [state, reply](const RecordedRequest &request) {
            const std::lock_guard lock(state->mutex);
            if (!state->tokens.contains(presentedToken(request)))
                return unauthorized();
            return FakeResponse::json({{"id", "reply-1"}, {"output_text", reply}});
        };
    };
    service.route("POST", "/api/v1/responses", gateway("Hello from the KESTRIN gateway."));
    service.route("POST", "/api/anthropic/v1/messages", gateway("Hello from the KESTRIN gateway."));
}
