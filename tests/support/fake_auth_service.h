#pragma once

#include "fake_response.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class FakeService;

// The hosted authentication REST API under "/auth/v1" on a FakeService: accounts, the password,
// refresh-token and PKCE grants, sign-up (with or without an immediate session), captcha,
// sign-out. Refresh tokens rotate: a used or unknown one is refused, and presenting a used one
// ends its session. Every request must carry the "apikey" header.
//
// It also answers the service API's side of signing in and registering: GET
// "/api/platform/auth-config" enables the turnstile captcha exactly while a captcha token is
// required, and POST "/api/register/check-email" refuses a malformed or registered address
// and, while an e-mail check token is set, asks for it with "captcha_token_required".
//
// The state is shared with the route handlers, which run on the service's threads, so every
// member may be called from any thread; the routes keep working after this object is gone.
class FakeAuthService
{
public:
    using Json = nlohmann::ordered_json;

    struct Counters
    {
        int passwordGrants = 0;
        int refreshGrants = 0;
        int pkceGrants = 0;
        int signUps = 0;
        int logouts = 0;
        // Requests refused for a missing or wrong "apikey".
        int rejectedApiKeys = 0;
        int emailChecks = 0;
    };

    // An empty apiKey accepts any non-empty "apikey" header.
    FakeAuthService(FakeService &service, QString apiKey);
    ~FakeAuthService();

    FakeAuthService(const FakeAuthService &) = delete;
    FakeAuthService &operator=(const FakeAuthService &) = delete;

    // A confirmed account; returns its id (made up when id is empty).
    QString addAccount(const QString &email,
                       const QString &password,
                       const QString &id = {},
                       const Json &metadata = Json::object());
    bool hasAccount(const QString &email) const;
    // Null when there is no such account.
    Json userMetadata(const QString &email) const;
    // Later sessions and refreshes carry the new metadata.
    void setUserMetadata(const QString &email, const Json &metadata);

    // Lifetime of the access tokens issued from now on; 3600 s by default.
    void setExpiresIn(int seconds);
    // Sign-ups then answer with the new user only, and the account cannot sign in yet.
    void setConfirmationRequired(bool required);
    // Password sign-in and sign-up then need exactly this captcha token; none turns it off.
    void setRequiredCaptchaToken(std::optional<QString> token);
    // The e-mail check then needs "captchaToken" to be exactly this token; none turns it off.
    void setEmailCheckCaptchaToken(std::optional<QString> token);
    // Every answer of the e-mail check waits this long.
    void setEmailCheckDelay(int ms);
    // Every answer of the token endpoint waits this long.
    void setTokenDelay(int ms);
    // The next refresh grants get these answers, in turn, without touching any token.
    void failNextRefreshes(const QList<FakeResponse> &responses);
    // Drops the failures not yet given: refreshes work again.
    void clearRefreshFailures();

    // An authorization code as the provider's callback would bring it, bound to the S256
    // challenge that the sign-in URL carried.
    void registerCode(const QString &code, const QString &email, const QString &codeChallenge);
    // A new session for the account, as the password grant answers it.
    Json issueSession(const QString &email);

    Counters counters() const;
    // Every refresh token the refresh grant was given, in order.
    QStringList presentedRefreshTokens() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
