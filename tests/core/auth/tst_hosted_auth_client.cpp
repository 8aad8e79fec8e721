/*
 * Drives HostedAuthClient over real HTTP against a fake service on this machine and checks how it
 * gains, stores, refreshes and drops a session. Harness ties together the service, its account, an
 * in-memory session store, a manual clock and the client, and records the events the client emits.
 * Timers move only when a test advances the clock, while requests take real time, so tests advance
 * first and then wait for the effect. Refresh failures are the main theme: those that reject the
 * token end the session, while others keep it and schedule a retry.
 */
#include "core/auth/auth_session_store.h"
#include "core/auth/hosted_auth_client.h"
#include "core/auth/hosted_auth_exception.h"
#include "core/auth/secure_store.h"
#include "core/http/http_client.h"
#include "core/http/http_exception.h"

#include "support/await_task.h"
#include "support/closing_server.h"
#include "support/debug_print_capture.h"
#include "support/fake_auth_service.h"
#include "support/fake_service.h"
#include "support/json_compare.h"
#include "support/manual_clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kApiKey = u"test-public-key"_s;
const QString kEmail = u"ada@kestrin.test"_s;
const QString kPassword = u"correct horse"_s;
const QString kUserId = u"0b6f1a2e-4c3d-4e5f-8a9b-0c1d2e3f4a5b"_s;
// This address has a query of its own, so it comes back whole from the sign-in URL only if its
// "?", "=" and ":" survive the encoding there.
const QString kRedirect =
    u"http://127.0.0.1:48731/auth/callback?native_redirect_to=kestrin://login-callback"_s;

// The session store of the client, kept in memory.
class MemorySessionStore : public AuthSessionStore
{
public:
    // The counter lets initializeRestoresTheStoredSession check that the client prepares its store
    // exactly once.
    QCoro::Task<> initialize() override
    {
        ++initializeCount;
        co_return;
    }
    QCoro::Task<bool> hasAccessToken() override { co_return item.has_value(); }
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the item.
    QCoro::Task<std::optional<QString>> accessToken() override
    {
        co_return std::optional<QString>(item);
    }
    QCoro::Task<> persistSession(QString sessionJson) override
    {
        // Thrown before anything is changed, so a failed persist leaves both the item and the list
        // of persisted texts as they were. The coroutine hands the exception to whoever awaits the
        // task.
        if (persistFails)
            throw SecureStoreException(u"Cannot create an item in a locked collection"_s);
        item = sessionJson;
        persisted.append(sessionJson);
        co_return;
    }
    QCoro::Task<> removePersistedSession() override
    {
        item.reset();
        ++removeCount;
        co_return;
    }

    // A missing item and an unreadable one both give a null Json, so a comparison with a real
    // session fails instead of crashing.
    Json stored() const { return item ? parseJson(item->toUtf8()).value_or(Json()) : Json(); }
    void seed(const Json &session) { item = QString::fromUtf8(toJsonBytes(session)); }

    std::optional<QString> item;
    QStringList persisted;
    int initializeCount = 0;
    int removeCount = 0;
    bool persistFails = false;
};

// Listening without a port number makes the system pick a free one. The probe closes when the
// function returns, so nothing listens on that port and a connection to it is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QUrl closedServiceUrl()
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(closedPort()));
}

// Reads the real time, not the harness clock. Expiry times built from it are therefore unaffected
// by setClockOffset().
qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A service, its auth routes with one account, and a client with fast retries on a clock
// that starts at the real time and moves only when the test moves it.
struct Harness
{
    // Without a URL the client talks to the harness's own service. A test can pass a closed port
    // or a wrong key, and the fake service still runs beside it to issue sessions.
    explicit Harness(std::optional<QUrl> clientUrl = {}, const QString &clientKey = kApiKey)
        : client(clientUrl.value_or(service.baseUrl()), clientKey, store, http, clock)
    {
        auth.addAccount(kEmail, kPassword, kUserId, {{"full_name", "Ada"}});
        // A token is refreshed 60 s before it expires, so one of 3600 s comes due after 3540 s,
        // but never sooner than 10 ms from now. Retries wait 30 ms, then 60, then 120, and stay at
        // 120.
        client.setTiming({.refreshMargin = 60s,
                          .minimumRefreshDelay = 10ms,
                          .firstRetryDelay = 30ms,
                          .maxRetryDelay = 120ms,
                          .requestTimeout = 5s});
        QObject::connect(&client,
                         &HostedAuthClient::authStateChanged,
                         &client,
                         [this](HostedAuthEvent event, std::optional<HostedAuthSession> session) {
                             // The two lists grow together: sessions[i] is what was delivered with
                             // events[i], and it is empty when the event carried no session.
                             events.append(event);
                             sessions.append(session);
                         });
    }

    HostedAuthSession signIn() { return awaitTask(client.signInWithPassword(kEmail, kPassword)); }

    // The password, refresh and code grants share one path and differ in the grant_type query
    // value, so the path alone cannot tell them apart.
    QList<RecordedRequest> tokenRequests(const QString &grant) const
    {
        QList<RecordedRequest> matching;
        for (const RecordedRequest &request : service.requests("POST", "/auth/v1/token")) {
            if (request.queryValue(u"grant_type") == grant)
                matching.append(request);
        }
        return matching;
    }

    // The client's wall time runs this far ahead of the real time.
    void setClockOffset(std::chrono::milliseconds offset)
    {
        // Offsets do not add up, because each call starts from the real time: 3540 s followed by 0
        // ms puts the client back to now.
        clock.setWallTime(QDateTime::currentDateTime().addMSecs(offset.count()));
    }

    // The order of these members matters. The client is built from the service's URL, the store,
    // the HTTP client and the clock, so it has to come after all four.
    ManualClock clock{QDateTime::currentDateTime()};
    FakeService service;
    FakeAuthService auth{service, kApiKey};
    HttpClient http;
    MemorySessionStore store;
    HostedAuthClient client;
    QList<HostedAuthEvent> events;
    QList<std::optional<HostedAuthSession>> sessions;
};

// Awaits the task and returns its HostedAuthException, or nothing when it succeeded. Other
// exception types pass through and fail the test, so a store failure cannot be mistaken for a
// refusal by the service.
template <typename T> std::optional<HostedAuthException> failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const HostedAuthException &failure) {
        return failure;
    }
    return std::nullopt;
}

// Computes the PKCE challenge apart from the client: SHA-256 of the verifier gives 32 bytes, which
// unpadded base64url writes as 43 characters.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Reads the waits from the client's debug lines, in the order they were printed. The tests of the
// back-off depend on this wording: if the message changes, no delays are found.
QList<qint64> retryDelays(const QStringList &lines)
{
    static const QRegularExpression pattern(u"next attempt in (\\d+) ms"_s);
    QList<qint64> delays;
    for (const QString &line : lines) {
        if (const QRegularExpressionMatch match = pattern.match(line); match.hasMatch())
            delays.append(match.captured(1).toLongLong());
    }
    return delays;
}

// The kind of page a network's login portal puts in place of the real answer. The status is a
// parameter because such a page can also arrive with 200.
FakeResponse htmlPage(int status)
{
    return FakeResponse::bytes("<!doctype html><html><body>Sign in to the Wi-Fi</body></html>",
                               "text/html; charset=utf-8",
                               status);
}

} // namespace

// Tests share no state, since every one that needs a client builds its own Harness with a fresh
// service, store and clock.
class TestHostedAuthClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionReadsTheServiceAnswer();
    void exceptionReadsTheAnswer_data();
    void exceptionReadsTheAnswer();
    void passwordSignInStoresTheSession();
    void signInThatCannotBeStoredKeepsNoSession();
    void signInFailures_data();
    void signInFailures();
    void captcha_data();
    void captcha();
    void signUp_data();
    void signUp();
    void refreshRotatesTheToken();
    void redirectToAnotherOriginIsRefused_data();
    void redirectToAnotherOriginIsRefused();
    void refreshWithNewUserDataReportsUserUpdated();
    void refreshesShareOneFlight();
    void refreshReachesAClosingServerOnce();
    void clientGoneMidRefresh();
    void transientRefreshFailureKeepsTheSession_data();
    void transientRefreshFailureKeepsTheSession();
    void unreachableServiceBacksOffBoundedly();
    void frequentCallersWaitForTheScheduledRetry_data();
    void frequentCallersWaitForTheScheduledRetry();
    void signInClearsTheBackOff();
    void rejectedRefreshEndsTheSession_data();
    void rejectedRefreshEndsTheSession();
    void signOutAlwaysClearsTheLocalSession_data();
    void signOutAlwaysClearsTheLocalSession();
    void oauthSignInUrl_data();
    void oauthSignInUrl();
    void codeExchangeSignsIn();
    void codeExchangeFailures_data();
    void codeExchangeFailures();
    void initializeRestoresTheStoredSession_data();
    void initializeRestoresTheStoredSession();
};

void TestHostedAuthClient::sessionReadsTheServiceAnswer()
{
    // The email is an explicit JSON null, which has to read as "no email" and not raise a type
    // error.
    const Json answer = {{"access_token", "a.b.c"},
                         {"token_type", "bearer"},
                         {"expires_in", 3600},
                         {"expires_at", 1'900'000'000},
                         {"refresh_token", "r1"},
                         {"user",
                          {{"id", "u1"},
                           {"aud", "authenticated"},
                           {"email", nullptr},
                           {"user_metadata", {{"full_name", "Ada"}}}}}};

    const HostedAuthSession session = HostedAuthSession::fromJson(answer);

    QCOMPARE(session.accessToken, u"a.b.c"_s);
    QCOMPARE(session.expiresAt, 1'900'000'000);
    QCOMPARE(session.user.id, u"u1"_s);
    QVERIFY(!session.user.email);
    QCOMPARE_JSON(session.user.userMetadata, Json({{"full_name", "Ada"}}));
    // The second argument is a margin in seconds. With 30 s left and a margin of 60 the session
    // counts as expired; with 90 s left it does not.
    QVERIFY(session.isExpired(1'900'000'000 - 30, 60));
    QVERIFY(!session.isExpired(1'900'000'000 - 90, 60));
    // Writing and reading back must lose nothing, because the stored text is all that a later
    // start has to go on.
    QVERIFY(HostedAuthSession::fromJson(session.toJson()) == session);
    // JSON of the wrong shape must not throw. It gives a session without tokens, which the caller
    // can test for.
    QVERIFY(!HostedAuthSession::fromJson(Json::array()).hasTokens());
}

void TestHostedAuthClient::exceptionReadsTheAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("transient");
    QTest::addColumn<bool>("rejectsSession");

    // The numeric "code" is just the status repeated. The error code is taken from the text in
    // "error_code".
    QTest::newRow("error_code and msg")
        << 400
        << QByteArray(
               R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
        << u"Invalid login credentials"_s << u"invalid_credentials"_s << false << false;
    // With several texts present "msg" wins. With no "error_code" present, "error" supplies the
    // code, here "x".
    QTest::newRow("msg before message and error_description")
        << 422 << QByteArray(R"({"error_description":"c","message":"b","msg":"a","error":"x"})")
        << u"a"_s << u"x"_s << false << false;
    // The older form of the answer: "error" is the code and "error_description" the message. This
    // code with status 400 means the refresh token is dead, so the session is rejected.
    QTest::newRow("older error and error_description")
        << 400
        << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")
        << u"Invalid Refresh Token"_s << u"invalid_grant"_s << false << true;
    QTest::newRow("already used token")
        << 400
        << QByteArray(
               R"({"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: Already Used"})")
        << u"Invalid Refresh Token: Already Used"_s << u"refresh_token_already_used"_s << false
        << true;
    // A 401 by itself does not reject the session. Here the public key was refused, which says
    // nothing about the refresh token.
    QTest::newRow("gateway without a code") << 401 << QByteArray(R"({"message":"Invalid API key"})")
                                            << u"Invalid API key"_s << QString() << false << false;
    // With neither text nor code in the answer, the message is a fixed sentence that names the
    // status.
    QTest::newRow("nothing readable")
        << 418 << QByteArray("{}")
        << u"The authentication service refused the request (status 418)."_s << QString() << false
        << false;
    // The code stays empty although the answer has "code": 500, because a numeric code is not
    // taken for an error code.
    QTest::newRow("server error") << 500
                                  << QByteArray(R"({"code":500,"msg":"Internal server error"})")
                                  << u"Internal server error"_s << QString() << true << false;
    QTest::newRow("rate limit")
        << 429
        << QByteArray(
               R"({"error_code":"over_request_rate_limit","msg":"Request rate limit reached"})")
        << u"Request rate limit reached"_s << u"over_request_rate_limit"_s << true << false;
    // The server error decides: the failure counts as transient and the session is kept, even
    // though the same code rejects it with status 400. "error" alone also does not serve as a
    // message.
    QTest::newRow("invalid_grant from a server error is no rejection")
        << 503 << QByteArray(R"({"error":"invalid_grant"})")
        << u"The authentication service refused the request (status 503)."_s << u"invalid_grant"_s
        << true << false;
    // An empty body in this table stands for an HTML page, which the test puts in as plain text
    // below.
    QTest::newRow("html page")
        << 502 << QByteArray()
        << u"The authentication service sent an unreadable answer (status 502)."_s << QString()
        << true << false;
}

void TestHostedAuthClient::exceptionReadsTheAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(bool, transient);
    QFETCH(bool, rejectsSession);
    HttpResponse response;
    response.statusCode = status;
    // What the HTTP client decodes a page that is not JSON to: its text.
    response.data =
        body.isEmpty() ? Json("<html><body>Bad gateway</body></html>") : *parseJson(body);

    // Goes through the same conversion from an HTTP failure that callers see, with just the
    // response filled in and the URL and the other details left empty.
    const HostedAuthException failure = HostedAuthException::fromHttpFailure(
        HttpException(HttpFailureKind::badResponse, "POST", QUrl(), {}, {}, response));

    QCOMPARE(failure.message(), message);
    QCOMPARE(failure.statusCode(), std::optional<int>(status));
    QCOMPARE(failure.errorCode().value_or(QString()), code);
    QCOMPARE(failure.isTransient(), transient);
    QCOMPARE(failure.rejectsSession(), rejectsSession);
}

void TestHostedAuthClient::passwordSignInStoresTheSession()
{
    Harness harness;

    const HostedAuthSession session = harness.signIn();

    QVERIFY(session.hasTokens());
    QCOMPARE(session.user.id, kUserId);
    QCOMPARE(session.user.email, std::optional<QString>(kEmail));
    QCOMPARE_JSON(session.user.userMetadata, Json({{"full_name", "Ada"}}));
    // The token is valid for 3600 s, and the lower bound of 3500 leaves 100 s of slack for a slow
    // run.
    QVERIFY(session.expiresAt > nowSeconds() + 3500);
    QVERIFY(harness.client.currentSession() == session);
    // What is stored has to equal the session's own JSON, because initialize() restores the
    // session from that text.
    QCOMPARE_JSON(harness.store.stored(), session.toJson());
    QCOMPARE(harness.events, QList<HostedAuthEvent>{HostedAuthEvent::signedIn});
    QVERIFY(harness.client.isRefreshScheduled());

    const RecordedRequest request = harness.service.lastRequest();
    QCOMPARE(request.path, u"/auth/v1/token"_s);
    QCOMPARE(request.queryValue(u"grant_type"), u"password"_s);
    // Before sign-in there is no access token, so the public key serves both as the apikey header
    // and as the bearer token.
    QCOMPARE(request.header("apikey"), kApiKey.toUtf8());
    QCOMPARE(request.header("authorization"), "Bearer " + kApiKey.toUtf8());
    // The whole body is compared, so an extra field fails too, such as an empty captcha entry when
    // no token was given.
    QCOMPARE_JSON(request.json(), Json({{"email", kEmail}, {"password", kPassword}}));
}

// A session that cannot be stored must not be kept in memory either. The sign-in fails as a whole:
// no current session, no event and no refresh timer.
void TestHostedAuthClient::signInThatCannotBeStoredKeepsNoSession()
{
    Harness harness;
    harness.store.persistFails = true;

    // The store's own exception type reaches the caller unchanged; it is not wrapped in a
    // HostedAuthException.
    QVERIFY_THROWS_EXCEPTION(SecureStoreException, harness.signIn());

    // Kept in memory, the session would come back with its next refresh.
    QVERIFY(!harness.client.currentSession());
    QVERIFY(!harness.client.isRefreshScheduled());
    QVERIFY(harness.events.isEmpty());
    QVERIFY(!harness.store.item);

    // The failed attempt must leave nothing behind that disturbs the next one, which ends with a
    // single signedIn event.
    harness.store.persistFails = false;
    const HostedAuthSession session = harness.signIn();
    QVERIFY(harness.client.currentSession() == session);
    QCOMPARE(harness.events, QList<HostedAuthEvent>{HostedAuthEvent::signedIn});
}

void TestHostedAuthClient::signInFailures_data()
{
    QTest::addColumn<QString>("clientKey");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("wrong password") << kApiKey << u"wrong"_s << 400 << u"invalid_credentials"_s
                                    << u"Invalid login credentials"_s;
    // The account and password are right here, so the refusal comes from the key check. That
    // answer has no error code, hence the null text.
    QTest::newRow("wrong public key")
        << u"another-key"_s << kPassword << 401 << QString() << u"Invalid API key"_s;
}

void TestHostedAuthClient::signInFailures()
{
    QFETCH(QString, clientKey);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // The empty first argument keeps the harness's own service as the target and changes just the
    // key.
    Harness harness({}, clientKey);

    const std::optional<HostedAuthException> failure =
        failureOf(harness.client.signInWithPassword(kEmail, password));

    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    QCOMPARE(failure->statusCode(), std::optional<int>(status));
    QCOMPARE(failure->errorCode().value_or(QString()), code);
    // Refused credentials are not transient: the same request would be refused again.
    QVERIFY(!failure->isTransient());
    QVERIFY(!harness.client.currentSession());
    QVERIFY(!harness.store.item);
    QVERIFY(harness.events.isEmpty());
}

// An empty message marks the rows that are expected to succeed. The expected code and the session
// check are derived from that.
void TestHostedAuthClient::captcha_data()
{
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("message");

    const QString missing = u"captcha protection: request disallowed (no captcha_token found)"_s;
    const QString wrong = u"captcha protection: request disallowed (invalid-input-response)"_s;
    QTest::newRow("sign-in without a token") << false << QString() << missing;
    QTest::newRow("sign-in with a wrong token") << false << u"captcha-bad"_s << wrong;
    QTest::newRow("sign-in with the token") << false << u"captcha-ok"_s << QString();
    QTest::newRow("sign-up without a token") << true << QString() << missing;
    QTest::newRow("sign-up with the token") << true << u"captcha-ok"_s << QString();
}

void TestHostedAuthClient::captcha()
{
    QFETCH(bool, signUp);
    QFETCH(QString, token);
    QFETCH(QString, message);
    Harness harness;
    harness.auth.setRequiredCaptchaToken(u"captcha-ok"_s);
    // The empty text of a data row becomes "no token", which is a different call from passing an
    // empty token.
    const std::optional<QString> captchaToken =
        token.isEmpty() ? std::nullopt : std::optional<QString>(token);

    const std::optional<HostedAuthException> failure =
        signUp ? failureOf(harness.client.signUp(
                     u"new@kestrin.test"_s, kPassword, Json::object(), captchaToken))
               : failureOf(harness.client.signInWithPassword(kEmail, kPassword, captchaToken));

    QCOMPARE(failure ? failure->message() : QString(), message);
    // A failure has to carry the captcha code. On success both sides are empty, so the one
    // comparison serves all rows.
    QCOMPARE(failure ? failure->errorCode() : std::nullopt,
             failure ? std::optional<QString>(u"captcha_failed"_s) : std::nullopt);
    QCOMPARE(harness.client.currentSession().has_value(), message.isEmpty());
    // A field that is missing reads as an empty object here, which is what the rows without a
    // token expect.
    const Json security =
        harness.service.lastRequest().json().value("gotrue_meta_security", Json::object());
    QCOMPARE_JSON(security, token.isEmpty() ? Json::object() : Json({{"captcha_token", token}}));
}

void TestHostedAuthClient::signUp_data()
{
    QTest::addColumn<bool>("confirmationRequired");

    QTest::newRow("immediate session") << false;
    QTest::newRow("address confirmation first") << true;
}

void TestHostedAuthClient::signUp()
{
    QFETCH(bool, confirmationRequired);
    Harness harness;
    harness.auth.setConfirmationRequired(confirmationRequired);
    // Not the account the harness has already created, so that the service can register it as new.
    const QString email = u"grace@kestrin.test"_s;
    const Json data = {{"full_name", "Grace"}, {"signup_source", "desktop"}};

    const std::optional<HostedAuthSession> session =
        awaitTask(harness.client.signUp(email, kPassword, data));

    // The user data goes out under "data", and the service is then checked to have kept it as the
    // user's metadata.
    QCOMPARE_JSON(harness.service.lastRequest().json(),
                  Json({{"email", email}, {"password", kPassword}, {"data", data}}));
    QCOMPARE_JSON(harness.auth.userMetadata(email), data);
    QCOMPARE(session.has_value(), !confirmationRequired);
    // Compares two optionals: in the confirmation row both are empty, otherwise both hold the same
    // session.
    QVERIFY(harness.client.currentSession() == session);
    // While the address is unconfirmed the service sends no session, so nothing may be stored or
    // announced, although the call itself succeeds.
    if (confirmationRequired) {
        QVERIFY(!harness.store.item);
        QVERIFY(harness.events.isEmpty());
    } else {
        QCOMPARE(session->user.email, std::optional<QString>(email));
        QCOMPARE_JSON(session->user.userMetadata, data);
        QCOMPARE_JSON(harness.store.stored(), session->toJson());
        QCOMPARE(harness.events, QList<HostedAuthEvent>{HostedAuthEvent::signedIn});
    }
}

// The service replaces the refresh token on each use. The client has to store the new one before
// it refreshes again, or it would present a token already spent.
void TestHostedAuthClient::refreshRotatesTheToken()
{
    Harness harness;
    QStringList issued{harness.signIn().refreshToken};

    for (int round = 0; round < 3; ++round) {
        const HostedAuthSession refreshed = awaitTask(harness.client.refreshSession());
        QVERIFY(!issued.contains(refreshed.refreshToken));
        // Checked in every round, because a new token kept in memory alone would be lost at the
        // next start.
        QCOMPARE(QString::fromStdString(harness.store.stored().value("refresh_token", "")),
                 refreshed.refreshToken);
        issued.append(refreshed.refreshToken);
    }

    // Each refresh presented the token the one before it stored, and none twice.
    QCOMPARE(harness.auth.presentedRefreshTokens(), issued.first(3));
    QCOMPARE(harness.events,
             (QList<HostedAuthEvent>{HostedAuthEvent::signedIn,
                                     HostedAuthEvent::tokenRefreshed,
                                     HostedAuthEvent::tokenRefreshed,
                                     HostedAuthEvent::tokenRefreshed}));
    QVERIFY(harness.client.isRefreshScheduled());
}

void TestHostedAuthClient::redirectToAnotherOriginIsRefused_data()
{
    QTest::addColumn<QString>("grant");
    QTest::addColumn<int>("status");

    // Two grants times four statuses make eight rows. A 307 or 308 asks for the same request to be
    // sent again, body included, which would hand the password or refresh token to another origin.
    for (const int status : {301, 302, 307, 308}) {
        QTest::addRow("password, %d", status) << u"password"_s << status;
        QTest::addRow("refresh, %d", status) << u"refresh_token"_s << status;
    }
}

void TestHostedAuthClient::redirectToAnotherOriginIsRefused()
{
    QFETCH(QString, grant);
    QFETCH(int, status);
    Harness harness;
    // A working service on another origin, which would answer if the client went there.
    FakeService elsewhere;
    FakeAuthService elsewhereAuth{elsewhere, kApiKey};
    // The second service knows the same account, so a password grant that followed the redirect
    // would succeed and show up as a missing failure.
    elsewhereAuth.addAccount(kEmail, kPassword, kUserId, {});
    // Must run before the token route is replaced below, or this sign-in would itself be
    // redirected and the refresh would have no session.
    if (grant == u"refresh_token")
        harness.signIn();
    const QByteArray location =
        elsewhere.url(u"/auth/v1/token?grant_type="_s + grant).toString().toUtf8();
    harness.service.route(
        "POST",
        "/auth/v1/token",
        FakeResponse::noContent().withStatus(status).withHeader("Location", location));

    const std::optional<HostedAuthException> failure =
        grant == u"password" ? failureOf(harness.client.signInWithPassword(kEmail, kPassword))
                             : failureOf(harness.client.refreshSession());

    QVERIFY(failure);
    // The decisive check: a failure alone could also come from the other service's refusal, but no
    // request at all may arrive there.
    QCOMPARE(elsewhere.requestCount(), 0);
}

// A refresh answer carries the user as well. If that data differs from the data held, userUpdated
// follows tokenRefreshed; refreshRotatesTheToken shows that unchanged data sends no such event.
void TestHostedAuthClient::refreshWithNewUserDataReportsUserUpdated()
{
    Harness harness;
    harness.signIn();
    const Json metadata = {{"full_name", "Ada Lovelace"}};
    harness.auth.setUserMetadata(kEmail, metadata);

    const HostedAuthSession refreshed = awaitTask(harness.client.refreshSession());

    QCOMPARE_JSON(refreshed.user.userMetadata, metadata);
    QCOMPARE(harness.events,
             (QList<HostedAuthEvent>{HostedAuthEvent::signedIn,
                                     HostedAuthEvent::tokenRefreshed,
                                     HostedAuthEvent::userUpdated}));
}

void TestHostedAuthClient::refreshesShareOneFlight()
{
    Harness harness;
    // Signed in "59 minutes from now": the automatic refresh is due at once.
    harness.setClockOffset((3600s - 60s));
    // The token lasts 3600 s of real time and the client's clock runs 3540 s ahead, so 60 s seem
    // to be left, just the refresh margin. The wait falls to the 10 ms minimum, which the advance
    // below uses up.
    const HostedAuthSession signedIn = harness.signIn();
    // Holds the answer back long enough for both explicit calls to arrive while the automatic
    // refresh is still running.
    harness.auth.setTokenDelay(400);

    QVERIFY(harness.client.isRefreshScheduled());
    harness.clock.advance(10ms);
    // The explicit calls may start only when the automatic grant has reached the service.
    // Otherwise this would not test joining a refresh that is already running.
    QTRY_COMPARE(harness.auth.counters().refreshGrants, 1);
    // Back to the real time, or the new token would look due for refresh as soon as it arrives.
    harness.setClockOffset(0ms);
    QCoro::Task<HostedAuthSession> first = harness.client.refreshSession();
    QCoro::Task<HostedAuthSession> second = harness.client.refreshSession();
    const HostedAuthSession a = awaitTask(std::move(first));
    const HostedAuthSession b = awaitTask(std::move(second));

    QVERIFY(a == b);
    QVERIFY(a.refreshToken != signedIn.refreshToken);
    // Gives a stray second grant time to reach the service before the count is checked.
    QTest::qWait(100);
    // Three wishes to refresh, one by the timer and two by callers, lead to one grant. A second
    // grant would present a token that the first had already spent.
    QCOMPARE(harness.auth.counters().refreshGrants, 1);
    QCOMPARE(harness.auth.presentedRefreshTokens(), QStringList{signedIn.refreshToken});
    QCOMPARE(harness.events.count(HostedAuthEvent::tokenRefreshed), 1);
    QVERIFY(harness.client.currentSession() == a);
}

// A connection closed after the request was read leaves open whether the token was spent. Sending
// the grant again could present a used token, so the request may go out just once.
void TestHostedAuthClient::refreshReachesAClosingServerOnce()
{
    Harness harness;
    MemorySessionStore store;
    store.seed(harness.auth.issueSession(kEmail));
    // A server that reads the grant and closes without answering.
    ClosingServer server;
    HostedAuthClient client(server.baseUrl(), kApiKey, store, harness.http);
    // With a first retry after 60 s, no scheduled attempt can add a request during the test, so a
    // second one could only be a resend.
    client.setTiming({.firstRetryDelay = 60s, .maxRetryDelay = 60s, .requestTimeout = 5s});
    // The seeded session is still valid, so this restores it without contacting the closing
    // server.
    awaitTask(client.initialize());

    QVERIFY(failureOf(client.refreshSession()));

    // The refresh token went out once; a second grant would spend it again.
    QCOMPARE(server.requestLines().size(), 1);
    QVERIFY(server.requestLines().first().startsWith("POST /auth/v1/token"));
}

void TestHostedAuthClient::clientGoneMidRefresh()
{
    Harness harness;
    // Declared before the client, because the client refers to it and the store has to outlive it.
    MemorySessionStore store;
    store.seed(harness.auth.issueSession(kEmail));
    auto client =
        std::make_unique<HostedAuthClient>(harness.service.baseUrl(), kApiKey, store, harness.http);
    awaitTask(client->initialize());
    harness.auth.setTokenDelay(200);

    QCoro::Task<HostedAuthSession> refresh = client->refreshSession();
    // Waits until the service has the grant, so that the client is destroyed in the middle of the
    // request and not before it.
    QTRY_COMPARE(harness.auth.counters().refreshGrants, 1);
    client.reset();

    // The waiting caller must get an answer even though its client is gone. If the task never
    // ended, this await would hang.
    const std::optional<HostedAuthException> failure = failureOf(std::move(refresh));
    QVERIFY(failure);
    QCOMPARE(failure->message(), u"The authentication client was closed."_s);
}

void TestHostedAuthClient::transientRefreshFailureKeepsTheSession_data()
{
    QTest::addColumn<FakeResponse>("failure");
    QTest::addColumn<bool>("transient");

    QTest::newRow("503") << FakeResponse::json({{"code", 503}, {"msg", "Service Unavailable"}}, 503)
                         << true;
    QTest::newRow("429") << FakeResponse::json({{"code", 429},
                                                {"error_code", "over_request_rate_limit"},
                                                {"msg", "Request rate limit reached"}},
                                               429)
                         << true;
    // The status reports success, but the body is not the service's answer. It counts as
    // transient, so a login page on the network does not sign the user out.
    QTest::newRow("html page instead of json") << htmlPage(200) << true;
    QTest::newRow("html error page") << htmlPage(502) << true;
    QTest::newRow("dropped connection") << FakeResponse::dropped() << true;
    // Not the token's rejection either: the session stays.
    QTest::newRow("400 of another kind")
        << FakeResponse::json(
               {{"code", 400}, {"error_code", "validation_failed"}, {"msg", "Bad request"}}, 400)
        << false;
}

void TestHostedAuthClient::transientRefreshFailureKeepsTheSession()
{
    QFETCH(FakeResponse, failure);
    QFETCH(bool, transient);
    Harness harness;
    const HostedAuthSession signedIn = harness.signIn();
    const Json storedBefore = harness.store.stored();
    // Two failures are queued: the explicit refresh below takes the first and the first scheduled
    // retry the second, so that the next attempt succeeds.
    harness.auth.failNextRefreshes({failure, failure});

    const std::optional<HostedAuthException> error = failureOf(harness.client.refreshSession());

    QVERIFY(error);
    QCOMPARE(error->isTransient(), transient);
    QVERIFY(harness.client.currentSession() == signedIn);
    QCOMPARE_JSON(harness.store.stored(), storedBefore);
    // The failure reaches the caller, yet a retry is also set up, so recovery does not depend on
    // anyone calling again.
    QVERIFY(harness.client.isRefreshScheduled());
    // The retries run by themselves once their time comes: the second fails too, the third
    // gets through. (Qt's network layer may resend a request whose connection dropped at once,
    // so that row can use up both failures in the first attempt.)
    const int grantsBefore = harness.auth.counters().refreshGrants;
    // The first retry is due after 30 ms. At 29 ms nothing may have been sent, and the one
    // millisecond after that starts it.
    harness.clock.advance(29ms);
    QCOMPARE(harness.auth.counters().refreshGrants, grantsBefore);
    harness.clock.advance(1ms);
    // Two ways on: either the refresh has already succeeded, or the second failure was handled and
    // the next retry is set. Advancing the clock before that would move it past a timer that does
    // not exist yet.
    QTRY_VERIFY(harness.events.contains(HostedAuthEvent::tokenRefreshed) ||
                (harness.auth.counters().refreshGrants > grantsBefore &&
                 harness.client.isRefreshScheduled()));
    // The second wait is twice the first, 2 x 30 = 60 ms.
    harness.clock.advance(60ms);
    QTRY_VERIFY(harness.events.contains(HostedAuthEvent::tokenRefreshed));
    // Two failed grants and one good one. All three present the same token, since a failure that
    // does not reject it leaves it the current one.
    QCOMPARE(harness.auth.counters().refreshGrants, 3);
    QCOMPARE(harness.auth.presentedRefreshTokens(), QStringList(3, signedIn.refreshToken));
    QVERIFY(!harness.events.contains(HostedAuthEvent::signedOut));
    QCOMPARE_JSON(harness.store.stored(), harness.client.currentSession()->toJson());
}

void TestHostedAuthClient::unreachableServiceBacksOffBoundedly()
{
    DebugPrintCapture capture;
    Harness harness(closedServiceUrl());
    // The session expired a minute ago, so initialize() tries to renew it at once and meets the
    // closed port.
    const Json expired = {{"access_token", "old-access"},
                          {"token_type", "bearer"},
                          {"expires_in", 3600},
                          {"expires_at", nowSeconds() - 60},
                          {"refresh_token", "old-refresh"},
                          {"user", {{"id", kUserId}, {"email", kEmail}}}};
    harness.store.seed(expired);

    awaitTask(harness.client.initialize());

    // The expired session is still handed out as the initial session. An unreachable service does
    // not delay the start until it returns, nor does it sign the user out.
    QCOMPARE(harness.events, QList<HostedAuthEvent>{HostedAuthEvent::initialSession});
    QVERIFY(harness.sessions.first());
    QCOMPARE(harness.sessions.first()->accessToken, u"old-access"_s);
    // Each retry starts when the clock reaches it and schedules the next, doubled up to the cap.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // The attempt fails over the real network and prints its line some time later. The clock
        // may move only after that, because the line holds the wait to advance by.
        QTRY_COMPARE(retryDelays(capture.lines()).size(), attempt);
        harness.clock.advance(std::chrono::milliseconds(retryDelays(capture.lines()).last()));
    }
    // 30 doubles to 60 and then 120; the next would be 240 and is capped at 120. Only the first
    // five are compared, as the last advance starts a sixth attempt that may already have printed.
    QCOMPARE(retryDelays(capture.lines()).first(5), (QList<qint64>{30, 60, 120, 120, 120}));
    QVERIFY(capture.lines().first().contains(u"Could not reach the authentication service."_s));
    QCOMPARE(harness.client.currentSession()->refreshToken, u"old-refresh"_s);
    QCOMPARE_JSON(harness.store.stored(), expired);
    QCOMPARE(harness.events, QList<HostedAuthEvent>{HostedAuthEvent::initialSession});
}

void TestHostedAuthClient::frequentCallersWaitForTheScheduledRetry_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<FakeResponse>("failure");
    QTest::addColumn<qint64>("firstRetryMs");

    QTest::newRow("503") << false
                         << FakeResponse::json({{"code", 503}, {"msg", "Service Unavailable"}}, 503)
                         << qint64(2'000);
    // The service asks for 30 s, which is longer than the 2 s the client would have waited, so the
    // first retry is expected after 30'000 ms.
    FakeResponse limited = FakeResponse::json(
        {{"code", 429}, {"error_code", "over_request_rate_limit"}, {"msg", "Slow down"}}, 429);
    limited.headers.emplace_back("Retry-After", "30");
    QTest::newRow("429 with Retry-After") << false << limited << qint64(30'000);
    QTest::newRow("connection refused") << true << FakeResponse() << qint64(2'000);
}

// An API caller meets a 401 every 3 s for an hour while the token service fails: its
// refreshes fail at once while the scheduled retry waits, so the service sees the back-off's
// pace, not the caller's, and the session stays.
void TestHostedAuthClient::frequentCallersWaitForTheScheduledRetry()
{
    QFETCH(bool, refused);
    QFETCH(FakeResponse, failure);
    QFETCH(qint64, firstRetryMs);
    DebugPrintCapture capture;
    Harness harness(refused ? std::optional(closedServiceUrl()) : std::nullopt);
    // Longer waits than the harness's own, in the range of real use: 2 s at first and 300 s at
    // most. Because the clock is manual, the simulated hour passes quickly.
    harness.client.setTiming({.firstRetryDelay = 2s, .maxRetryDelay = 300s, .requestTimeout = 5s});
    harness.store.seed(harness.auth.issueSession(kEmail));
    awaitTask(harness.client.initialize());
    const QString refreshToken = harness.client.currentSession()->refreshToken;
    // Far more failures than there can be attempts, so the service does not recover by running out
    // of them. The refused rows need none, as their port is closed.
    if (!refused)
        harness.auth.failNextRefreshes(QList<FakeResponse>(500, failure));

    // Attempts are counted where the client gives up on one: each schedules the next.
    QList<qint64> attemptsAt;
    // Gives each newly printed failure the clock's present time. The clock moves in steps of 3 s,
    // so the times are that coarse, which is enough to count attempts per minute.
    const auto noteAttempts = [&] {
        while (attemptsAt.size() < retryDelays(capture.lines()).size())
            attemptsAt.append(harness.clock.elapsed().count());
    };
    const auto step = [&] {
        // QVERIFY inside a lambda leaves just the lambda, not the test, which is why the loop
        // below asks whether the test has failed.
        QVERIFY(failureOf(harness.client.refreshSession()));
        noteAttempts();
        // A retry the clock starts here runs over the network: the next call joins it.
        harness.clock.advance(3s);
        noteAttempts();
    };
    // 3600 s in steps of 3 s make 1200 calls, and every one of them has to fail without adding
    // requests of its own.
    while (harness.clock.elapsed() < 3600s) {
        step();
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(retryDelays(capture.lines()).first(), firstRetryMs);
    // The back-off goes on doubling from the longer wait a Retry-After asked for.
    QVERIFY(retryDelays(capture.lines()).at(1) >= 2 * firstRetryMs);
    // Waits of 2, 4, 8 and so on up to 256 s take 510 s, and after that one attempt follows every
    // 300 s. That gives about 19 in the hour, well below the bound of 30 and far from the 1200
    // calls.
    QVERIFY2(attemptsAt.size() <= 30, qPrintable(QString::number(attemptsAt.size())));
    // Starts at minute 1 because the short first waits put several attempts into minute 0: with 2
    // s doubling they fall near 0, 2, 6, 14 and 30 s.
    for (int minute = 1; minute < 60; ++minute) {
        const auto inMinute = std::count_if(attemptsAt.cbegin(), attemptsAt.cend(), [&](qint64 at) {
            return at >= minute * 60'000 && at < (minute + 1) * 60'000;
        });
        QVERIFY2(inMinute <= 1, qPrintable(u"minute %1: %2 attempts"_s.arg(minute).arg(inMinute)));
    }
    // The service must have seen exactly as many grants as the client reported, so no request went
    // out unreported.
    if (!refused)
        QCOMPARE(harness.auth.counters().refreshGrants, attemptsAt.size());
    QVERIFY(harness.client.currentSession());
    QCOMPARE(harness.client.currentSession()->refreshToken, refreshToken);
    QVERIFY(!harness.events.contains(HostedAuthEvent::signedOut));
    // The refused client points at a port where no service will ever answer, so there is no
    // recovery to test.
    if (refused)
        return;

    // The service answers again: the retry already scheduled, at most one step away, renews.
    harness.auth.clearRefreshFailures();
    // The longest possible wait is 300 s, so this advance reaches the scheduled retry wherever it
    // stands.
    harness.clock.advance(300s);
    QTRY_VERIFY(harness.events.contains(HostedAuthEvent::tokenRefreshed));
    QVERIFY(harness.client.currentSession()->refreshToken != refreshToken);
    // After a success the back-off is over: an explicit call goes to the service at once, which
    // adds exactly one grant.
    const int grants = harness.auth.counters().refreshGrants;
    awaitTask(harness.client.refreshSession());
    QCOMPARE(harness.auth.counters().refreshGrants, grants + 1);
}

// During the back-off, callers get the last failure again without a request. A new sign-in ends
// that state, so its token can be refreshed straight away.
void TestHostedAuthClient::signInClearsTheBackOff()
{
    Harness harness;
    harness.client.setTiming({.firstRetryDelay = 60s, .maxRetryDelay = 60s, .requestTimeout = 5s});
    harness.signIn();
    harness.auth.failNextRefreshes({FakeResponse::json({{"msg", "Service Unavailable"}}, 503)});

    const std::optional<HostedAuthException> first = failureOf(harness.client.refreshSession());
    // This call comes inside the 60 s wait and is answered from the remembered failure: same
    // message, same status, and the grant count stays at 1.
    const std::optional<HostedAuthException> second = failureOf(harness.client.refreshSession());
    QVERIFY(first && second);
    QCOMPARE(second->message(), first->message());
    QCOMPARE(second->statusCode(), std::optional<int>(503));
    QCOMPARE(harness.auth.counters().refreshGrants, 1);

    harness.signIn();
    // The second grant in total. Without the reset by the sign-in this would throw the old failure
    // and the count would stay at 1.
    awaitTask(harness.client.refreshSession());
    QCOMPARE(harness.auth.counters().refreshGrants, 2);
}

// The first two rows let the fake service find the fault itself, while the last two queue a
// prepared answer.
void TestHostedAuthClient::rejectedRefreshEndsTheSession_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("code");

    QTest::newRow("token used on another device")
        << u"replayed"_s << u"refresh_token_already_used"_s;
    QTest::newRow("unknown token") << u"unknown"_s << u"refresh_token_not_found"_s;
    QTest::newRow("older invalid_grant answer") << u"invalid_grant"_s << u"invalid_grant"_s;
    QTest::newRow("session gone (403)") << u"session_not_found"_s << u"session_not_found"_s;
}

void TestHostedAuthClient::rejectedRefreshEndsTheSession()
{
    QFETCH(QString, setUp);
    QFETCH(QString, code);
    Harness harness;
    Json stored = harness.auth.issueSession(kEmail);
    // A second client starts from a copy of the same session and refreshes first. That spends the
    // refresh token which the client under test still holds.
    if (setUp == u"replayed"_s) {
        MemorySessionStore otherStore;
        otherStore.seed(stored);
        HostedAuthClient otherDevice(harness.service.baseUrl(), kApiKey, otherStore, harness.http);
        awaitTask(otherDevice.initialize());
        awaitTask(otherDevice.refreshSession());
    } else if (setUp == u"unknown"_s) {
        // The access token and expiry stay valid, so nothing shows before the service looks up the
        // refresh token.
        stored["refresh_token"] = "never-issued";
    } else if (setUp == u"invalid_grant"_s) {
        harness.auth.failNextRefreshes({FakeResponse::json(
            {{"error", "invalid_grant"}, {"error_description", "Invalid Refresh Token"}}, 400)});
    } else {
        harness.auth.failNextRefreshes(
            {FakeResponse::json({{"code", 403},
                                 {"error_code", "session_not_found"},
                                 {"msg", "Session from session_id claim in JWT does not exist"}},
                                403)});
    }
    // The local copy still has the old refresh token, because the other client's refresh changed
    // just its own store.
    harness.store.seed(stored);
    // The session has not expired, so this step restores it without a grant and the explicit
    // refresh below is the first to be rejected.
    awaitTask(harness.client.initialize());

    const std::optional<HostedAuthException> error = failureOf(harness.client.refreshSession());

    QVERIFY(error);
    QCOMPARE(error->errorCode(), std::optional<QString>(code));
    QVERIFY(error->rejectsSession());
    QVERIFY(!harness.client.currentSession());
    QVERIFY(!harness.store.item);
    // Removed exactly once: a single rejection must not clear the store or announce the sign-out
    // twice.
    QCOMPARE(harness.store.removeCount, 1);
    QCOMPARE(harness.events,
             (QList<HostedAuthEvent>{HostedAuthEvent::initialSession, HostedAuthEvent::signedOut}));
    // The signedOut event comes without a session, so that a listener cannot go on using the
    // rejected one.
    QVERIFY(!harness.sessions.last());
    QVERIFY(!harness.client.isRefreshScheduled());
}

// The rows differ in what becomes of the logout request. The local outcome has to be the same in
// all four.
void TestHostedAuthClient::signOutAlwaysClearsTheLocalSession_data()
{
    QTest::addColumn<QString>("service");

    QTest::newRow("answered") << u"answered"_s;
    QTest::newRow("refused port") << u"refused"_s;
    QTest::newRow("dropped connection") << u"dropped"_s;
    QTest::newRow("server error") << u"500"_s;
}

void TestHostedAuthClient::signOutAlwaysClearsTheLocalSession()
{
    QFETCH(QString, service);
    DebugPrintCapture capture;
    Harness harness(service == u"refused"_s ? std::optional(closedServiceUrl()) : std::nullopt);
    if (service == u"dropped"_s)
        harness.service.route("POST", "/auth/v1/logout", FakeResponse::dropped());
    if (service == u"500"_s)
        harness.service.route(
            "POST", "/auth/v1/logout", FakeResponse::json({{"msg", "Internal server error"}}, 500));
    const Json stored = harness.auth.issueSession(kEmail);
    // The session is issued directly and seeded, not gained by a sign-in, because in the refused
    // row the client cannot reach any service.
    harness.store.seed(stored);
    awaitTask(harness.client.initialize());
    QVERIFY(harness.client.isRefreshScheduled());

    // Must not throw in any row: a failed logout request is written to the debug output and the
    // local session is cleared all the same.
    awaitTask(harness.client.signOut());

    QVERIFY(!harness.client.currentSession());
    QVERIFY(!harness.store.item);
    QVERIFY(!harness.client.isRefreshScheduled());
    QCOMPARE(harness.events,
             (QList<HostedAuthEvent>{HostedAuthEvent::initialSession, HostedAuthEvent::signedOut}));
    const QString failureLine = capture.lines().filter(u"sign-out request failed"_s).join(u'\n');
    // The failure line has to appear in the three failing rows and be absent when the service
    // answered.
    QCOMPARE(failureLine.isEmpty(), service == u"answered"_s);
    // The debug output must not contain the access token, which the failed request carried in its
    // header.
    for (const QString &line : capture.lines())
        QVERIFY(!line.contains(QString::fromStdString(stored["access_token"].get<std::string>())));
    if (service == u"answered"_s) {
        QCOMPARE(harness.auth.counters().logouts, 1);
        const RecordedRequest logout = harness.service.lastRequest();
        QCOMPARE(logout.path, u"/auth/v1/logout"_s);
        // The scope "global" asks the service to end the user's sessions everywhere, not just this
        // one.
        QCOMPARE(logout.queryValue(u"scope"), u"global"_s);
        // Here the bearer is the session's own access token, not the public key as at sign-in,
        // since the service has to know whose session to end.
        QCOMPARE(logout.header("authorization"),
                 "Bearer " + QByteArray::fromStdString(stored["access_token"].get<std::string>()));
        QCOMPARE(logout.header("apikey"), kApiKey.toUtf8());
    }
}

void TestHostedAuthClient::oauthSignInUrl_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("scopes");

    QTest::newRow("github with a scope") << u"github"_s << u"read:user"_s;
    // A space and a plus are easily confused in a query, where "+" can be read as a space. Both
    // have to arrive as they were given.
    QTest::newRow("scopes with a space and a plus") << u"github"_s << u"read:user repo+x"_s;
    QTest::newRow("google without scopes") << u"google"_s << QString();
}

void TestHostedAuthClient::oauthSignInUrl()
{
    QFETCH(QString, provider);
    QFETCH(QString, scopes);
    Harness harness;

    const QUrl url = harness.client.oauthSignInUrl(provider, kRedirect, scopes);

    QCOMPARE(url.adjusted(QUrl::RemoveQuery), harness.service.url("/auth/v1/authorize"));
    // What the service reads from it: every value intact, nothing split at "&", "=" or "+".
    HttpRequestOptions open;
    // Sends the finished URL to the fake service, so the values are checked as a server decodes
    // them and not as QUrl reads back its own text.
    open.path = url.toString(QUrl::FullyEncoded);
    // Accepts any status, because just the recorded request matters and an error answer must not
    // throw.
    open.validateStatus = [](int) {
        return true;
    };
    awaitTask(harness.http.request(open));
    const RecordedRequest request = harness.service.lastRequest();
    QCOMPARE(request.queryValue(u"provider"), provider);
    QCOMPARE(request.queryValue(u"redirect_to"), kRedirect);
    // Without scopes the parameter is left out altogether; it is not sent with an empty value.
    QCOMPARE(request.hasQueryItem(u"scopes"), !scopes.isEmpty());
    QCOMPARE(request.queryValue(u"scopes"), scopes);
    QCOMPARE(request.queryValue(u"code_challenge_method"), u"s256"_s);
    const QString challenge = request.queryValue(u"code_challenge");
    // A SHA-256 digest has 32 bytes, 256 bits, and at 6 bits a character that takes 43 characters
    // without padding.
    QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]{43}$"_s).match(challenge).hasMatch());
    // A new URL starts a new exchange.
    QVERIFY(QUrlQuery(harness.client.oauthSignInUrl(provider, kRedirect, scopes))
                .queryItemValue(u"code_challenge"_s) != challenge);
}

// The client keeps the verifier to itself between making the URL and the exchange, so both calls
// have to go to the same client object.
void TestHostedAuthClient::codeExchangeSignsIn()
{
    Harness harness;
    const QUrl signInUrl = harness.client.oauthSignInUrl(u"github"_s, kRedirect, u"read:user"_s);
    const QString challenge = QUrlQuery(signInUrl).queryItemValue(u"code_challenge"_s);
    // Plays the provider's part: the code is tied to the challenge from the URL, and the service
    // accepts it only with the matching verifier.
    harness.auth.registerCode(u"code-1"_s, kEmail, challenge);
    const QUrl callback(u"kestrin://login-callback?code=code-1"_s);

    const HostedAuthSession session = awaitTask(harness.client.exchangeCodeForSession(callback));

    QCOMPARE(session.user.id, kUserId);
    QCOMPARE_JSON(harness.store.stored(), session.toJson());
    QCOMPARE(harness.events, QList<HostedAuthEvent>{HostedAuthEvent::signedIn});
    const RecordedRequest grant = harness.tokenRequests(u"pkce"_s).constFirst();
    QCOMPARE(grant.header("authorization"), "Bearer " + kApiKey.toUtf8());
    // The verifier is visible nowhere else, so it is taken from the recorded request. The
    // comparison below then shows that the body holds nothing beside it and the code.
    const QString verifier = QString::fromStdString(grant.json().value("code_verifier", ""));
    QCOMPARE_JSON(grant.json(), Json({{"auth_code", "code-1"}, {"code_verifier", verifier}}));
    QVERIFY2(QRegularExpression(u"^[A-Za-z0-9._~-]{43,128}$"_s).match(verifier).hasMatch(),
             qPrintable(verifier));
    // Hashing the verifier that was sent must give the challenge from the sign-in URL, which is
    // the whole link between the two requests.
    QCOMPARE(challengeOf(verifier), challenge);

    // The verifier served its one sign-in.
    const std::optional<HostedAuthException> again =
        failureOf(harness.client.exchangeCodeForSession(callback));
    QVERIFY(again);
    QCOMPARE(again->message(), u"No sign-in is waiting for this callback."_s);
    // Still one grant: the second exchange was refused by the client itself and sent nothing.
    QCOMPARE(harness.auth.counters().pkceGrants, 1);
}

void TestHostedAuthClient::codeExchangeFailures_data()
{
    QTest::addColumn<QString>("callback");
    QTest::addColumn<bool>("registerWrongChallenge");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("pkceGrants");

    // The description becomes the message with its "+" signs read as spaces, and "error" becomes
    // the code as no "error_code" is given.
    QTest::newRow("provider refused")
        << u"kestrin://login-callback?error=access_denied&error_description=The+user+denied+access"_s
        << false << u"The user denied access"_s << u"access_denied"_s << 0;
    // The same fields are also read from the part after "#". Both codes are present here, and the
    // more specific "error_code" wins over "error".
    QTest::newRow("error in the fragment")
        << u"kestrin://login-callback#error=server_error&error_code=provider_email_needs_verification&error_description=Unverified%20email"_s
        << false << u"Unverified email"_s << u"provider_email_needs_verification"_s << 0;
    QTest::newRow("no code") << u"kestrin://login-callback"_s << false
                             << u"The sign-in callback carries no authorization code."_s
                             << QString() << 0;
    // The one row in which the client sends the grant: the callback looks fine, and the service
    // finds the mismatch.
    QTest::newRow("challenge of another verifier")
        << u"kestrin://login-callback?code=code-1"_s << true
        << u"code challenge does not match previously saved code verifier"_s
        << u"bad_code_verifier"_s << 1;
}

void TestHostedAuthClient::codeExchangeFailures()
{
    QFETCH(QString, callback);
    QFETCH(bool, registerWrongChallenge);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(int, pkceGrants);
    Harness harness;
    // Making the URL starts a sign-in. Without it, a callback with a code would fail with "No
    // sign-in is waiting for this callback." instead of the expected message.
    const QString challenge = QUrlQuery(harness.client.oauthSignInUrl(u"google"_s, kRedirect))
                                  .queryItemValue(u"code_challenge"_s);
    // Registered in every row although just the last callback carries the code. The other rows
    // therefore do not fail for lack of a valid code.
    harness.auth.registerCode(u"code-1"_s,
                              kEmail,
                              registerWrongChallenge ? challengeOf(u"another-verifier"_s)
                                                     : challenge);

    const std::optional<HostedAuthException> failure =
        failureOf(harness.client.exchangeCodeForSession(QUrl(callback)));

    QVERIFY(failure);
    QCOMPARE(failure->message(), message);
    QCOMPARE(failure->errorCode().value_or(QString()), code);
    // Zero means that the client judged the callback alone, without a request to the service.
    QCOMPARE(harness.auth.counters().pkceGrants, pkceGrants);
    QVERIFY(!harness.client.currentSession());
    QVERIFY(!harness.store.item);
    QVERIFY(harness.events.isEmpty());
}

void TestHostedAuthClient::initializeRestoresTheStoredSession_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("refreshGrants");
    QTest::addColumn<QList<HostedAuthEvent>>("events");

    QTest::newRow("valid session")
        << u"valid"_s << 0 << QList<HostedAuthEvent>{HostedAuthEvent::initialSession};
    // The refresh runs inside initialize(), so tokenRefreshed comes first and the initial session
    // delivered after it is already the renewed one.
    QTest::newRow("expired session")
        << u"expired"_s << 1
        << QList<HostedAuthEvent>{HostedAuthEvent::tokenRefreshed, HostedAuthEvent::initialSession};
    QTest::newRow("expiring within the margin")
        << u"expiring"_s << 1
        << QList<HostedAuthEvent>{HostedAuthEvent::tokenRefreshed, HostedAuthEvent::initialSession};
    QTest::newRow("unreadable item")
        << u"garbage"_s << 0 << QList<HostedAuthEvent>{HostedAuthEvent::initialSession};
    QTest::newRow("nothing stored")
        << QString() << 0 << QList<HostedAuthEvent>{HostedAuthEvent::initialSession};
}

void TestHostedAuthClient::initializeRestoresTheStoredSession()
{
    QFETCH(QString, stored);
    QFETCH(int, refreshGrants);
    QFETCH(QList<HostedAuthEvent>, events);
    Harness harness;
    Json session = harness.auth.issueSession(kEmail);
    if (stored == u"expired"_s)
        session["expires_at"] = nowSeconds() - 10;
    // 30 s are left and the margin is 60 s, so the token is renewed at the start although it is
    // still valid.
    if (stored == u"expiring"_s)
        session["expires_at"] = nowSeconds() + 30;
    // The broken text is put in directly, because seed() can only write valid JSON. A null stored
    // text leaves the store empty.
    if (stored == u"garbage"_s)
        harness.store.item = u"{not json"_s;
    else if (!stored.isEmpty())
        harness.store.seed(session);

    awaitTask(harness.client.initialize());

    QCOMPARE(harness.store.initializeCount, 1);
    QCOMPARE(harness.auth.counters().refreshGrants, refreshGrants);
    QCOMPARE(harness.events, events);
    const bool restored = stored != u"garbage"_s && !stored.isEmpty();
    QCOMPARE(harness.client.currentSession().has_value(), restored);
    // The initial session is announced in every row. When nothing was restored, both sides are
    // empty, so listeners still learn that the start is over.
    QVERIFY(harness.sessions.last() == harness.client.currentSession());
    QCOMPARE(harness.client.isRefreshScheduled(), restored);
    // An unreadable item is also removed from the store, so the next start does not meet it again.
    if (!restored) {
        QVERIFY(!harness.store.item);
        return;
    }
    QCOMPARE(harness.client.currentSession()->user.id, kUserId);
    QVERIFY(HostedAuthSession::fromJson(harness.store.stored()) == harness.client.currentSession());
    // The refresh token changes exactly in the rows that expect a grant. In the valid row it has
    // to stay the seeded one.
    const bool refreshed = refreshGrants > 0;
    QCOMPARE(harness.client.currentSession()->refreshToken !=
                 QString::fromStdString(session["refresh_token"].get<std::string>()),
             refreshed);
}

QTEST_GUILESS_MAIN(TestHostedAuthClient)

#include "tst_hosted_auth_client.moc"
