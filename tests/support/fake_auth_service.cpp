/*
 * Answers sign-in, sign-up, sign-out and e-mail check requests from tables held in memory. The
 * constructor registers the routes; each handler locks the State mutex and hands the request to a
 * State method, which either refuses it with an error body or updates the tables and answers.
 * Accounts are found by lower-cased address and sessions by id, while access tokens, refresh
 * tokens and codes lead back to a session or an account. The public setters lock the same mutex
 * and change what later requests meet, so a test has to call them before the request they are
 * meant for.
 */
#include "fake_auth_service.h"

#include "fake_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMap>
#include <QUuid>

#include <mutex>

using namespace Qt::StringLiterals;
using Json = FakeAuthService::Json;

namespace {

// addAccount fills this struct by position, so the order of the fields matters: the first three
// are all QString, and swapping two of them would still compile.
struct Account
{
    QString email;
    QString password;
    QString id;
    Json metadata = Json::object();
    bool confirmed = true;
    // UTC in ISO form. userJson also reports it as the time of confirmation, or as the time the
    // confirmation was sent.
    QString createdAt;
};

struct Session
{
    // Lower-cased, because refreshGrant uses it as the accounts key without converting it again.
    QString email;
    // Cleared by logout or by a replayed refresh token, and not set again afterwards. The session
    // stays in the map and its refresh tokens are refused from then on.
    bool active = true;
};

struct RefreshToken
{
    QString sessionId;
    // A spent token stays in the map with this set, which is how refreshGrant tells a replay from
    // an unknown token.
    bool used = false;
};

struct Code
{
    QString email;
    // The unpadded base64url SHA-256 of the verifier; pkceGrant compares it as text.
    QString challenge;
};

// The status goes out twice, as the HTTP status and as "code" in the body, so both come from the
// one argument.
FakeResponse authError(int status, const char *code, const char *message)
{
    return FakeResponse::json({{"code", status}, {"error_code", code}, {"msg", message}}, status);
}

// This library has no QString conversion of its own for Json.
std::string utf8(const QString &value)
{
    return value.toStdString();
}

// Gives an empty string for a missing key, a value that is not a string and a body that is not an
// object. Callers then need only one test for empty, and odd JSON leads to an error answer instead
// of an exception.
QString text(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

// JWT parts and S256 challenges both use this alphabet without padding; a 32-byte SHA-256 hash
// becomes 43 characters.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString randomId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString isoNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

struct FakeAuthService::State
{
    // Locked by the route handlers and the public methods. std::mutex is not recursive, so the
    // State methods must not lock it again.
    mutable std::mutex mutex;
    QString apiKey;
    // Keyed by the lower-cased e-mail address.
    QMap<QString, Account> accounts;
    QMap<QString, Session> sessions;
    // Entries stay after a refresh, so an older access token still identifies its session at
    // logout.
    QMap<QString, QString> sessionOfAccessToken;
    QMap<QString, RefreshToken> refreshTokens;
    QMap<QString, Code> codes;
    int expiresIn = 3600;
    bool confirmationRequired = false;
    std::optional<QString> captchaToken;
    int tokenDelayMs = 0;
    std::optional<QString> emailCheckCaptchaToken;
    int emailCheckDelayMs = 0;
    // Answers waiting for refreshGrant, which takes them from the front.
    QList<FakeResponse> refreshFailures;
    Counters counters;
    QStringList presentedRefreshTokens;

    // Everything below runs with the mutex held.

    std::optional<FakeResponse> apiKeyRefusal(const RecordedRequest &request)
    {
        // An engaged result is the refusal to send, nullopt means go on. Callers test this before
        // anything else, so a request refused here moves no counter but rejectedApiKeys.
        const QByteArray given = request.header("apikey");
        if (given.isEmpty()) {
            ++counters.rejectedApiKeys;
            return FakeResponse::json({{"message", "No API key found in request"}}, 401);
        }
        if (!apiKey.isEmpty() && given != apiKey.toUtf8()) {
            ++counters.rejectedApiKeys;
            return FakeResponse::json({{"message", "Invalid API key"}}, 401);
        }
        return std::nullopt;
    }

    std::optional<FakeResponse> captchaRefusal(const Json &body) const
    {
        if (!captchaToken)
            return std::nullopt;
        // value() throws on anything but an object, so a body that is an array or null is replaced
        // by an empty object and then counts as having no token.
        const Json security =
            body.is_object() ? body.value("gotrue_meta_security", Json::object()) : Json::object();
        const QString given = text(security, "captcha_token");
        if (given.isEmpty())
            return authError(400,
                             "captcha_failed",
                             "captcha protection: request disallowed (no captcha_token found)");
        if (given != *captchaToken)
            return authError(400,
                             "captcha_failed",
                             "captcha protection: request disallowed (invalid-input-response)");
        return std::nullopt;
    }

    Json userJson(const Account &account) const
    {
        Json user = {{"id", utf8(account.id)},
                     {"aud", "authenticated"},
                     {"role", "authenticated"},
                     {"email", utf8(account.email)}};
        // Exactly one of the two keys is present, so a client can read from the key alone whether
        // the account is confirmed.
        if (account.confirmed)
            user["email_confirmed_at"] = utf8(account.createdAt);
        else
            user["confirmation_sent_at"] = utf8(account.createdAt);
        user["app_metadata"] = {{"provider", "email"}, {"providers", {"email"}}};
        user["user_metadata"] = account.metadata;
        user["created_at"] = utf8(account.createdAt);
        return user;
    }

    // Shaped like the service's tokens, so code that reads the claims can; the signature is
    // random.
    QString accessToken(const Account &account, const QString &sessionId, qint64 expiresAt) const
    {
        const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
        const Json claims = {{"sub", utf8(account.id)},
                             {"email", utf8(account.email)},
                             {"aud", "authenticated"},
                             {"role", "authenticated"},
                             {"session_id", utf8(sessionId)},
                             {"exp", expiresAt},
                             {"iat", QDateTime::currentSecsSinceEpoch()}};
        // Hashing a new random id keeps two tokens apart even when they are issued in the same
        // second with equal claims. They are keys of sessionOfAccessToken, where an equal token
        // would replace the earlier entry.
        const QByteArray signature =
            QCryptographicHash::hash(randomId().toUtf8(), QCryptographicHash::Sha256);
        return QString::fromLatin1(base64Url(QByteArray::fromStdString(header.dump())) + '.' +
                                   base64Url(QByteArray::fromStdString(claims.dump())) + '.' +
                                   base64Url(signature));
    }

    // Issues an access token and a refresh token for a session that is already in the map, and
    // records both so that logout and refreshGrant can find the session again. A refresh calls
    // this with the old session id, so the session lives on under new tokens.
    Json sessionAnswer(const Account &account, const QString &sessionId)
    {
        // Computed once so that the "exp" claim and "expires_at" agree: at second 1000 with a
        // lifetime of 3600 both are 4600.
        const qint64 expiresAt = QDateTime::currentSecsSinceEpoch() + expiresIn;
        const QString access = accessToken(account, sessionId, expiresAt);
        const QString refresh = QUuid::createUuid().toString(QUuid::Id128);
        sessionOfAccessToken.insert(access, sessionId);
        refreshTokens.insert(refresh, {sessionId});
        return {{"access_token", utf8(access)},
                {"token_type", "bearer"},
                {"expires_in", expiresIn},
                {"expires_at", expiresAt},
                {"refresh_token", utf8(refresh)},
                {"user", userJson(account)}};
    }

    Json newSession(const Account &account)
    {
        const QString sessionId = randomId();
        // Must be in the map before any of its tokens is presented, since refreshGrant refuses a
        // token whose session it cannot find.
        sessions.insert(sessionId, {account.email.toLower()});
        return sessionAnswer(account, sessionId);
    }

    FakeResponse passwordGrant(const Json &body)
    {
        // Counted before any check, so refused sign-ins are included.
        ++counters.passwordGrants;
        if (std::optional<FakeResponse> refusal = captchaRefusal(body))
            return *refusal;
        const auto account = accounts.constFind(text(body, "email").toLower());
        // An unknown address and a wrong password get the same answer. The missing confirmation is
        // reported only after the password has matched.
        if (account == accounts.cend() || account->password != text(body, "password"))
            return authError(400, "invalid_credentials", "Invalid login credentials");
        if (!account->confirmed)
            return authError(400, "email_not_confirmed", "Email not confirmed");
        return FakeResponse::json(newSession(*account));
    }

    FakeResponse refreshGrant(const Json &body)
    {
        ++counters.refreshGrants;
        const QString token = text(body, "refresh_token");
        // Recorded before the queued failures are looked at, so a test also sees the tokens of
        // refreshes that were made to fail; a request without a token adds an empty string.
        presentedRefreshTokens.append(token);
        // Returning here leaves the token unspent, so the client can present the same one again
        // once the queue is empty.
        if (!refreshFailures.isEmpty())
            return refreshFailures.takeFirst();
        if (token.isEmpty())
            return authError(400, "validation_failed", "refresh_token required");

        // An unknown token and a token of an ended session both end in the same "not found"
        // answer. The conditional also keeps found from being dereferenced when it is the end
        // iterator.
        const auto found = refreshTokens.find(token);
        const auto session =
            found == refreshTokens.end() ? sessions.end() : sessions.find(found->sessionId);
        if (session == sessions.end() || !session->active)
            return authError(
                400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        // Example: R1 is exchanged for R2, then R1 is presented again. That ends the session, so
        // R2 is refused as well, with "refresh_token_not_found" because its session is no longer
        // active.
        if (found->used) {
            // A replayed token may have been stolen: the whole session goes.
            session->active = false;
            return authError(
                400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
        }
        // Spent before the account is looked up, so the token is used up even when the account
        // turns out to be missing.
        found->used = true;
        const auto account = accounts.constFind(session->email);
        if (account == accounts.cend())
            return authError(404, "user_not_found", "User not found");
        return FakeResponse::json(sessionAnswer(*account, found->sessionId));
    }

    FakeResponse pkceGrant(const Json &body)
    {
        ++counters.pkceGrants;
        const QString authCode = text(body, "auth_code");
        const QString verifier = text(body, "code_verifier");
        if (authCode.isEmpty() || verifier.isEmpty())
            return authError(
                400,
                "validation_failed",
                "invalid request: both auth code and code verifier should be non-empty");
        const auto code = codes.constFind(authCode);
        if (code == codes.cend())
            return authError(
                404, "flow_state_not_found", "invalid flow state, no valid flow state found");
        // The S256 method: hash the verifier and encode it the way the client encoded its
        // challenge. The padding has to be left off here too, or equal hashes would not compare
        // equal.
        const QByteArray challenge =
            base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
        if (QString::fromLatin1(challenge) != code->challenge)
            return authError(403,
                             "bad_code_verifier",
                             "code challenge does not match previously saved code verifier");
        // Copied first because erase() invalidates the iterator. The code is removed only once the
        // verifier has matched, so it works for one session, while a wrong verifier leaves it in
        // place for another try.
        const QString email = code->email;
        codes.erase(code);
        const auto account = accounts.constFind(email.toLower());
        if (account == accounts.cend())
            return authError(404, "user_not_found", "User not found");
        return FakeResponse::json(newSession(*account));
    }

    FakeResponse token(const RecordedRequest &request)
    {
        if (std::optional<FakeResponse> refusal = apiKeyRefusal(request))
            return *refusal;
        const QString grant = request.queryValue(u"grant_type");
        const Json body = request.json();
        // The grant type comes from the query string, not the body. A missing or unknown one is
        // refused without moving a grant counter.
        FakeResponse answer = grant == u"password"_s        ? passwordGrant(body)
                              : grant == u"refresh_token"_s ? refreshGrant(body)
                              : grant == u"pkce"_s
                                  ? pkceGrant(body)
                                  : authError(400, "validation_failed", "unsupported_grant_type");
        // Only notes the delay in the answer; nothing sleeps here while the mutex is held. It
        // replaces any delay that a queued refresh failure brought with it.
        return answer.withDelay(tokenDelayMs);
    }

    FakeResponse signUp(const RecordedRequest &request)
    {
        if (std::optional<FakeResponse> refusal = apiKeyRefusal(request))
            return *refusal;
        // Counts attempts with an accepted API key, including those refused below for captcha,
        // missing fields or a registered address.
        ++counters.signUps;
        const Json body = request.json();
        if (std::optional<FakeResponse> refusal = captchaRefusal(body))
            return *refusal;
        Account account;
        account.email = text(body, "email");
        account.password = text(body, "password");
        if (account.email.isEmpty())
            return authError(400, "validation_failed", "To signup, please provide your email");
        if (account.password.isEmpty())
            return authError(400, "validation_failed", "Signup requires a valid password");
        // Compared in lower case like the map keys, so an address that differs only in case counts
        // as registered. addAccount has no such test and replaces the account.
        if (accounts.contains(account.email.toLower()))
            return authError(422, "user_already_exists", "User already registered");
        account.id = randomId();
        account.createdAt = isoNow();
        account.confirmed = !confirmationRequired;
        // The client's "data" becomes the user metadata. Anything but an object, at either level,
        // is replaced by an empty object, so the metadata of a sign-up is always an object.
        const Json data = body.is_object() ? body.value("data", Json::object()) : Json::object();
        account.metadata = data.is_object() ? data : Json::object();
        accounts.insert(account.email.toLower(), account);
        // The account is already stored, so a repeated sign-up is refused as registered although
        // no session was given out.
        if (!account.confirmed)
            return FakeResponse::json(userJson(account));
        return FakeResponse::json(newSession(account));
    }

    FakeResponse authConfig() const
    {
        return FakeResponse::json(
            {{"captcha", {{"enabled", captchaToken.has_value()}, {"provider", "turnstile"}}}});
    }

    FakeResponse checkEmail(const RecordedRequest &request)
    {
        ++counters.emailChecks;
        const Json body = request.json();
        // The captcha is tested before the address, so without a valid token the caller does not
        // learn whether an address is registered. The key here is "captchaToken" at the top level
        // of the body, unlike the nested one that captchaRefusal reads.
        if (emailCheckCaptchaToken) {
            const QString given = text(body, "captchaToken");
            if (given.isEmpty())
                return FakeResponse::json({{"error", "captcha_token_required"},
                                           {"reason", "Captcha verification is required."}},
                                          400);
            if (given != *emailCheckCaptchaToken)
                return FakeResponse::json({{"error", "captcha_verification_failed"},
                                           {"reason", "Captcha verification failed."}},
                                          400);
        }
        // Trimmed before the lookup, so spaces around a registered address do not make it look
        // available. The only test of its form is that it contains an "@".
        const QString email = text(body, "email").trimmed();
        if (email.isEmpty() || !email.contains(u'@'))
            return FakeResponse::json(
                {{"error", "invalid_email"}, {"reason", "Enter a valid email address."}}, 400);
        if (accounts.contains(email.toLower()))
            return FakeResponse::json(
                {{"error", "email_taken"}, {"reason", "This email is already registered."}}, 409);
        return FakeResponse::json({{"available", true}});
    }

    FakeResponse logout(const RecordedRequest &request)
    {
        if (std::optional<FakeResponse> refusal = apiKeyRefusal(request))
            return *refusal;
        ++counters.logouts;
        const QByteArray authorization = request.header("authorization");
        // The scheme is matched with its case and one space, 7 characters in all. Any other header
        // gives an empty token, which is not in the map and is answered with 401.
        const QString token = authorization.startsWith("Bearer ")
                                  ? QString::fromUtf8(authorization.mid(7))
                                  : QString();
        // Finds the session even if it has already ended, so signing out twice with the same
        // access token succeeds both times.
        const auto sessionId = sessionOfAccessToken.constFind(token);
        if (sessionId == sessionOfAccessToken.cend())
            return authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
        // Without a scope the sign-out is global; an unknown scope falls into the same branch
        // below.
        const QString scope =
            request.hasQueryItem(u"scope") ? request.queryValue(u"scope") : u"global"_s;
        const QString email = sessions.value(*sessionId).email;
        for (auto session = sessions.begin(); session != sessions.end(); ++session) {
            const bool own = session.key() == *sessionId;
            // With sessions A and B of one account and a token of A, "local" ends A, "others" ends
            // B and "global" ends both. Sessions of other accounts stay active, because the
            // address has to match or the session has to be the caller's own.
            const bool ends = scope == u"local"_s    ? own
                              : scope == u"others"_s ? !own && session->email == email
                                                     : session->email == email;
            if (ends)
                session->active = false;
        }
        return FakeResponse::noContent();
    }
};

FakeAuthService::FakeAuthService(FakeService &service, QString apiKey)
    : m_state(std::make_shared<State>())
{
    m_state->apiKey = std::move(apiKey);
    // Each handler captures its own copy of this pointer rather than this object, so the state
    // lives until the last handler is gone too.
    const std::shared_ptr<State> state = m_state;
    service.route("POST", "/auth/v1/token", [state](const RecordedRequest &request) {
        const std::lock_guard lock(state->mutex);
        return state->token(request);
    });
    service.route("POST", "/auth/v1/signup", [state](const RecordedRequest &request) {
        const std::lock_guard lock(state->mutex);
        return state->signUp(request);
    });
    service.route("POST", "/auth/v1/logout", [state](const RecordedRequest &request) {
        const std::lock_guard lock(state->mutex);
        return state->logout(request);
    });
    service.route("GET", "/api/platform/auth-config", [state](const RecordedRequest &) {
        const std::lock_guard lock(state->mutex);
        return state->authConfig();
    });
    service.route("POST", "/api/register/check-email", [state](const RecordedRequest &request) {
        const std::lock_guard lock(state->mutex);
        // The delay is read under the same lock as the answer, so a setter on another thread
        // cannot change it in between.
        return state->checkEmail(request).withDelay(state->emailCheckDelayMs);
    });
}

FakeAuthService::~FakeAuthService() = default;

QString FakeAuthService::addAccount(const QString &email,
                                    const QString &password,
                                    const QString &id,
                                    const Json &metadata)
{
    const std::lock_guard lock(m_state->mutex);
    Account account{email, password, id.isEmpty() ? randomId() : id, metadata, true, isoNow()};
    // Replaces an account with the same lower-cased address. Its sessions remain, and their next
    // refresh reports the new account.
    m_state->accounts.insert(email.toLower(), account);
    return account.id;
}

bool FakeAuthService::hasAccount(const QString &email) const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->accounts.contains(email.toLower());
}

Json FakeAuthService::userMetadata(const QString &email) const
{
    const std::lock_guard lock(m_state->mutex);
    const auto account = m_state->accounts.constFind(email.toLower());
    return account == m_state->accounts.cend() ? Json() : account->metadata;
}

void FakeAuthService::setUserMetadata(const QString &email, const Json &metadata)
{
    const std::lock_guard lock(m_state->mutex);
    const auto account = m_state->accounts.find(email.toLower());
    // An unknown address is ignored; no account is created for it.
    if (account != m_state->accounts.end())
        account->metadata = metadata;
}

void FakeAuthService::setExpiresIn(int seconds)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->expiresIn = seconds;
}

void FakeAuthService::setConfirmationRequired(bool required)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->confirmationRequired = required;
}

void FakeAuthService::setRequiredCaptchaToken(std::optional<QString> token)
{
    const std::lock_guard lock(m_state->mutex);
    // Also decides what authConfig reports, so the advertised captcha and the enforced one cannot
    // differ.
    m_state->captchaToken = std::move(token);
}

void FakeAuthService::setEmailCheckCaptchaToken(std::optional<QString> token)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->emailCheckCaptchaToken = std::move(token);
}

void FakeAuthService::setEmailCheckDelay(int ms)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->emailCheckDelayMs = ms;
}

void FakeAuthService::setTokenDelay(int ms)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->tokenDelayMs = ms;
}

void FakeAuthService::failNextRefreshes(const QList<FakeResponse> &responses)
{
    const std::lock_guard lock(m_state->mutex);
    // Added behind the failures still waiting, so several calls build up one queue.
    m_state->refreshFailures.append(responses);
}

void FakeAuthService::clearRefreshFailures()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->refreshFailures.clear();
}

void FakeAuthService::registerCode(const QString &code,
                                   const QString &email,
                                   const QString &codeChallenge)
{
    const std::lock_guard lock(m_state->mutex);
    // The account is looked up only when the code is exchanged, so it may be added after this
    // call. Registering the same code again replaces its address and challenge.
    m_state->codes.insert(code, {email, codeChallenge});
}

Json FakeAuthService::issueSession(const QString &email)
{
    const std::lock_guard lock(m_state->mutex);
    const auto account = m_state->accounts.constFind(email.toLower());
    // Goes straight to newSession: no counter moves, no captcha is needed and an unconfirmed
    // account gets a session too. An unknown address gives null.
    return account == m_state->accounts.cend() ? Json() : m_state->newSession(*account);
}

FakeAuthService::Counters FakeAuthService::counters() const
{
    const std::lock_guard lock(m_state->mutex);
    // A copy taken under the lock, so the numbers belong together and do not change while the test
    // compares them.
    return m_state->counters;
}

QStringList FakeAuthService::presentedRefreshTokens() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->presentedRefreshTokens;
}
