/*
 * Runs the sign-in, quick login and registration attempts as coroutines and turns their outcome
 * into state that a page can render. Each attempt sets its running flag before its first wait,
 * emits changed(), makes its calls in order, and stores an exception so that finishAttempt can
 * word it and end the attempt in one place. The object may be destroyed during a wait or by a
 * slot, so the attempts hold a QPointer to it and test it before they touch members again. Success
 * goes through completeAuthenticatedFlow, which emits authenticated() while the attempt still
 * counts as running.
 */
#include "features/auth/auth_form_state.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/auth/hosted_auth_exception.h"
#include "core/auth/secure_store.h"
#include "core/strings/app_strings.h"
#include "core/strings/failure_message.h"
#include "features/auth/auth_texts.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString localPart(const QString &email)
{
    const QString trimmed = email.trimmed();
    const qsizetype at = trimmed.indexOf(u'@');
    // Without an "@" the whole trimmed text is the local part; with a leading "@" it is empty, and
    // the callers use their defaults.
    return at < 0 ? trimmed : trimmed.left(at);
}

} // namespace

QString derivedNameFromEmail(const QString &email)
{
    static const QRegularExpression separators(u"[._-]+"_s);
    static const QRegularExpression spaces(u"\\s+"_s,
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString name = localPart(email);
    // The separators go first, so that the blanks they leave merge with those already there: "ops
    // . team" becomes "ops   team" and then "ops team". In the other order the three blanks would
    // remain.
    name.replace(separators, u" "_s);
    name.replace(spaces, u" "_s);
    name = name.trimmed();
    return name.isEmpty() ? u"Personal workspace"_s : name;
}

QString generatedPersonalSlug(const QString &email)
{
    static const QRegularExpression others(u"[^a-z0-9]+"_s);
    static const QRegularExpression edges(u"^-+|-+$"_s);
    QString slug = localPart(email).toLower();
    // Lower case has to come first, as the pattern would replace capitals. "_Dev+Test_" becomes
    // "_dev+test_", then "-dev-test-", and "dev-test" once the edges are removed. Letters outside
    // a-z are replaced too, so a name without any a-z or 0-9 ends as "personal".
    slug.replace(others, u"-"_s);
    slug.remove(edges);
    return slug.isEmpty() ? u"personal"_s : slug;
}

Json personalRegistrationMetadata(const QString &email)
{
    // A list made up of pairs that start with a string becomes a JSON object, not an array.
    // toStdString gives UTF-8.
    return {{"account_type", "personal"},
            {"pending_org_name", derivedNameFromEmail(email).toStdString()},
            {"pending_org_slug", generatedPersonalSlug(email).toStdString()}};
}

AuthFormState::AuthFormState(AuthSessionController &authSession,
                             ApiClient &apiClient,
                             CaptchaTokenProvider captchaTokenProvider,
                             TextsProvider texts,
                             QObject *parent)
    : QObject(parent)
    , m_authSession(authSession)
    , m_apiClient(apiClient)
    , m_captchaTokenProvider(std::move(captchaTokenProvider))
    , m_texts(std::move(texts))
{}

AuthFormState::~AuthFormState() = default;

const AppStrings &AuthFormState::texts() const
{
    // An empty std::function must not be called, as it would throw std::bad_function_call. The
    // provider is asked each time, so a changed language shows in the next message.
    return m_texts ? m_texts() : AppStrings::english();
}

void AuthFormState::clearError()
{
    // Without an error there is nothing to redraw, so changed() is not emitted.
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

bool AuthFormState::isTurnstileLoginEnabled(const Json &authConfig)
{
    const Json *captcha = JsonRead::find(authConfig, "captcha");
    if (!captcha || !captcha->is_object())
        return false;
    const Json *enabled = JsonRead::find(*captcha, "enabled");
    const Json *provider = JsonRead::find(*captcha, "provider");
    // The types are tested before the values are read. An "enabled" holding the string "true", or
    // a missing provider, counts as off, so no captcha is asked for before the sign-in.
    return enabled && enabled->is_boolean() && enabled->get<bool>() && provider &&
           provider->is_string() && provider->get<std::string>() == "turnstile";
}

bool AuthFormState::isCaptchaAuthError(const AppException &failure)
{
    // The type test matters because CaptchaVerificationRequired is itself built from a text
    // containing "captcha". It is no HostedAuthException, so signIn does not ask again after a
    // challenge that gave no token.
    if (!dynamic_cast<const HostedAuthException *>(&failure))
        return false;
    const QString message = failure.message().toLower();
    return message.contains(u"captcha"_s) || message.contains(u"turnstile"_s) ||
           message.contains(u"invalid-input-response"_s);
}

QString AuthFormState::profileWarningMessage(const AppStrings &texts,
                                             const ApiRequestException &failure)
{
    if (dynamic_cast<const ApiLoginRequiredException *>(&failure))
        return rejectedSessionMessage(texts, failure.message());
    return texts.accountDetailsLoadFailedWith(failure.message());
}

namespace {

FailureMessageOptions registrationRules(const AppStrings &texts)
{
    // The hosted service's own refusal is not shown; the API's answer is.
    return {.readAnswer = true,
            .captchaRequired = texts.registrationCaptchaRequired(),
            .showHostedAuthMessage = false};
}

} // namespace

QString AuthFormState::registrationErrorMessage(const AppStrings &texts,
                                                const ApiRequestException &failure)
{
    return apiFailureMessage(failure, texts, registrationRules(texts));
}

std::optional<QString>
AuthFormState::failureMessage(Flow flow, const AppStrings &texts, const std::exception_ptr &failure)
{
    // finishAttempt also calls this after an attempt that did not fail; no failure gives no
    // message.
    if (!failure)
        return std::nullopt;
    try {
        // An exception_ptr can only be examined by rethrowing it. Other types end in the empty
        // handler and go on to the rules of the flow.
        std::rethrow_exception(failure);
    } catch (const SecureStoreException &) {
        // The service took the password; only keeping the session failed, so asking for the
        // password again would send the user the wrong way.
        return AuthTexts(texts).keyringSaveFailed();
    } catch (...) {
    }
    switch (flow) {
    case Flow::signIn:
        // A missing captcha token has its own wording in this flow, so it is picked out before the
        // general rules apply.
        try {
            std::rethrow_exception(failure);
        } catch (const CaptchaVerificationRequired &) {
            return texts.loginCaptchaRequired();
        } catch (...) {
        }
        // The leading :: is needed, because inside this class the plain name finds the member
        // function and not the free one.
        return ::failureMessage(
            failure, texts, texts.loginFailed(), {.explainRejectedSession = true});
    case Flow::quickLogin:
        // A failure of the host's web-authentication session reads as the fallback.
        return ::failureMessage(failure, texts, texts.loginFailed());
    case Flow::registration:
        return ::failureMessage(
            failure, texts, texts.registrationFailed(), registrationRules(texts));
    }
    return std::nullopt;
}

void AuthFormState::completeAuthenticatedFlow()
{
    if (m_completed)
        return;
    // Set before the signal, so that a slot that leads back here cannot cause a second one.
    // Nothing resets it, so it holds for the life of the object.
    m_completed = true;
    Q_EMIT authenticated();
}

QCoro::Task<bool> AuthFormState::captchaRequired()
{
    try {
        QCoro::Task<HttpResponse> request = m_apiClient.get(kAuthConfigPath);
        const HttpResponse response = co_await std::move(request);
        // After the wait only the response and a static method are used, so no check is needed
        // that the object still exists.
        co_return isTurnstileLoginEnabled(response.json());
    } catch (const AppException &) {
        // Without the configuration the sign-in goes ahead without a captcha.
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> AuthFormState::requiredCaptchaToken()
{
    // The copy lives in the coroutine's frame, so the callable stays alive while its task runs,
    // even if this object is destroyed.
    const CaptchaTokenProvider provider = m_captchaTokenProvider;
    std::optional<QString> token;
    if (provider) {
        QCoro::Task<std::optional<QString>> obtain = provider();
        token = co_await std::move(obtain);
    }
    // No token, an empty one and one of only white space are treated alike: each raises
    // CaptchaVerificationRequired.
    const QString trimmed = token.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        throw CaptchaVerificationRequired();
    co_return trimmed;
}

// Signs in and then loads the profile. The token is taken by value, because a coroutine must own
// its arguments across waits. A load failure that only sets m_warning lets the task finish
// normally, so signIn still reports success.
QCoro::Task<> AuthFormState::signInAndLoadProfile(std::optional<QString> captchaToken)
{
    const QPointer<AuthFormState> self(this);
    // Read now, not at the submission: what the fields hold when the request goes.
    const QString email = m_email;
    const QString password = m_password;
    QCoro::Task<> signIn = m_authSession.signInWithPassword(email, password, captchaToken);
    co_await std::move(signIn);
    // m_authSession is reached through this object, so the profile may only be loaded while it
    // still exists.
    if (!self)
        co_return;
    try {
        QCoro::Task<> load = m_authSession.loadProfile();
        co_await std::move(load);
    } catch (const ApiRequestException &failure) {
        // A session the API refused fails the sign-in; any other failure only warns.
        if (dynamic_cast<const ApiLoginRequiredException *>(&failure))
            throw;
        if (self)
            m_warning = profileWarningMessage(texts(), failure);
    }
}

// Asks whether a captcha is needed, obtains a token if so, and tries the sign-in, with at most one
// retry on a fresh token. A second refusal goes to the outer handler and becomes the error.
QCoro::Task<> AuthFormState::signIn()
{
    // Both flags are tested because a quick login sets m_activeQuickLogin first and m_busy only
    // once its profile load starts.
    if (m_busy || m_activeQuickLogin)
        co_return;
    const QPointer<AuthFormState> self(this);
    m_error.reset();
    m_warning.reset();
    m_busy = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        QCoro::Task<bool> decide = captchaRequired();
        const bool withCaptcha = co_await std::move(decide);
        if (!self)
            co_return;
        bool retryWithNewToken = false;
        try {
            std::optional<QString> token;
            if (withCaptcha) {
                QCoro::Task<std::optional<QString>> obtain = requiredCaptchaToken();
                token = co_await std::move(obtain);
                if (!self)
                    co_return;
            }
            QCoro::Task<> attempt = signInAndLoadProfile(token);
            co_await std::move(attempt);
        } catch (const AppException &refusal) {
            // Only a refusal that concerns the captcha, after a token was sent, earns the retry. A
            // wrong password is passed on at once.
            if (!withCaptcha || !isCaptchaAuthError(refusal))
                throw;
            // co_await is not allowed inside a catch handler, so the handler only sets a flag and
            // the retry runs after it.
            retryWithNewToken = true;
        }
        if (!self)
            co_return;
        if (retryWithNewToken) {
            // The service refused the token: one more challenge, one more attempt.
            QCoro::Task<std::optional<QString>> obtain = requiredCaptchaToken();
            const std::optional<QString> token = co_await std::move(obtain);
            if (!self)
                co_return;
            QCoro::Task<> attempt = signInAndLoadProfile(token);
            co_await std::move(attempt);
            if (!self)
                co_return;
        }
        // A slot of authenticated() may destroy this object, so nothing after this call uses a
        // member except through self.
        completeAuthenticatedFlow();
    } catch (...) {
        failure = std::current_exception();
    }
    finishAttempt(self, Flow::signIn, failure);
}

// Runs the provider's web sign-in and, if it was completed, the profile load. m_activeQuickLogin
// stays set across both, so no second sign-in can start between them.
QCoro::Task<> AuthFormState::startQuickLogin(QuickLoginProvider provider)
{
    if (m_busy || m_activeQuickLogin)
        co_return;
    const QPointer<AuthFormState> self(this);
    m_error.reset();
    m_warning.reset();
    m_activeQuickLogin = provider;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        QCoro::Task<bool> signIn = m_authSession.signInWithOAuth(provider);
        const bool signedIn = co_await std::move(signIn);
        if (!self)
            co_return;
        // False: the user cancelled the web sign-in, which needs no message.
        if (signedIn) {
            QCoro::Task<> finish = finishQuickLoginReturn();
            co_await std::move(finish);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    finishAttempt(self, Flow::quickLogin, failure);
}

void AuthFormState::finishAttempt(const QPointer<AuthFormState> &self,
                                  Flow flow,
                                  const std::exception_ptr &failure)
{
    // With the object gone its texts are gone too. The English table is still needed here, because
    // the lookup also decides whether the failure is rethrown below.
    const std::optional<QString> message =
        failureMessage(flow, self ? self->texts() : AppStrings::english(), failure);
    if (self) {
        // Only a new message replaces the error. After a refused session finishQuickLoginReturn
        // has set m_error and returned normally, and that text must stay.
        if (message)
            self->m_error = message;
        if (flow == Flow::quickLogin)
            self->m_activeQuickLogin.reset();
        else
            self->m_busy = false;
        Q_EMIT self->changed();
    }
    // Thrown only after the state is reset and announced, so that an unexpected exception does not
    // leave the page disabled.
    if (failure && !message)
        std::rethrow_exception(failure);
}

// The second half of a quick login: loads the profile and reports success. For its duration m_busy
// is set in addition to m_activeQuickLogin, which startQuickLogin clears later through
// finishAttempt.
QCoro::Task<> AuthFormState::finishQuickLoginReturn()
{
    const QPointer<AuthFormState> self(this);
    m_error.reset();
    m_warning.reset();
    m_busy = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    bool complete = true;
    try {
        QCoro::Task<> load = m_authSession.loadProfile();
        co_await std::move(load);
    } catch (const ApiRequestException &profileFailure) {
        // A session the API refused keeps the page open; any other failure only warns.
        const bool refused = dynamic_cast<const ApiLoginRequiredException *>(&profileFailure);
        // The conditional yields one of the two members itself, so the single assignment fills
        // either the error or the warning.
        if (self)
            (refused ? m_error : m_warning) = profileWarningMessage(texts(), profileFailure);
        complete = !refused;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && complete && !failure)
        completeAuthenticatedFlow();
    // Tested again, because a slot of authenticated() may have destroyed the object just before.
    if (self) {
        m_busy = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AuthFormState::postEmailCheck(std::optional<QString> captchaToken, QString email)
{
    Json body = {{"email", email.toStdString()}};
    // An absent or empty token leaves the key out of the body altogether.
    if (captchaToken && !captchaToken->isEmpty())
        body["captchaToken"] = captchaToken->toStdString();
    ApiCallOptions options;
    options.data = std::move(body);
    QCoro::Task<HttpResponse> request = m_apiClient.post(kCheckEmailPath, std::move(options));
    co_await std::move(request);
}

// Returns the token to sign up with. The check is first sent with the token kept from before, if
// there is one. If the API then asks for a captcha, a new token is obtained and the check is sent
// once more; a failure of that second check goes to the caller.
QCoro::Task<std::optional<QString>> AuthFormState::checkEmailAvailability(QString email)
{
    const QPointer<AuthFormState> self(this);
    const std::optional<QString> kept = m_captchaToken;
    try {
        QCoro::Task<> check = postEmailCheck(kept, email);
        co_await std::move(check);
        co_return kept;
    } catch (const ApiRequestException &failure) {
        // A failure that does not ask for a captcha is final. Otherwise the handler ends here and
        // the challenge follows below, outside the catch block, where waiting is allowed.
        if (!asksForCaptcha(failure.body()))
            throw;
    }
    if (!self)
        co_return std::nullopt;
    const CaptchaTokenProvider provider = m_captchaTokenProvider;
    std::optional<QString> obtained;
    if (provider) {
        QCoro::Task<std::optional<QString>> obtain = provider();
        obtained = co_await std::move(obtain);
    }
    if (!self)
        co_return std::nullopt;
    const QString token = obtained.value_or(QString()).trimmed();
    if (token.isEmpty()) {
        // changed() is left to registerAccount, which finds this error and ends the attempt.
        m_error = texts().registrationCaptchaRequired();
        co_return std::nullopt;
    }
    // Stored before the second check, so a later attempt starts with this token even if that check
    // fails.
    m_captchaToken = token;
    QCoro::Task<> again = postEmailCheck(token, email);
    co_await std::move(again);
    co_return token;
}

QCoro::Task<> AuthFormState::registerAccount()
{
    // Nothing in this class clears m_verificationPending, so once a sign-up awaits its
    // confirmation this object starts no other.
    if (m_verificationPending || m_busy)
        co_return;
    const QPointer<AuthFormState> self(this);
    // Both fields are copied before the first wait, so the check, the metadata and the sign-up use
    // the same values even if the user edits the fields meanwhile.
    const QString email = m_email.trimmed();
    const QString password = m_password;
    m_error.reset();
    m_busy = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> check = checkEmailAvailability(email);
        const std::optional<QString> token = co_await std::move(check);
        if (!self)
            co_return;
        // A missing token alone is no failure: when the API accepts the check without a captcha,
        // checkEmailAvailability returns nullopt as well. m_error was cleared above, so only the
        // unsolved captcha leaves both conditions true.
        if (!token && m_error) {
            // A captcha was asked for and none was solved: nothing is signed up.
            m_busy = false;
            Q_EMIT changed();
            co_return;
        }
        const Json metadata = personalRegistrationMetadata(email);
        QCoro::Task<AuthSignUpResult> signUp =
            m_authSession.signUpPersonal(email, password, metadata, token);
        const AuthSignUpResult result = co_await std::move(signUp);
        if (!self)
            co_return;
        if (!result.session) {
            m_verificationPending = true;
        } else {
            // Unlike in signInAndLoadProfile, a failed load is not turned into a warning here: it
            // reaches the handler below and shows as the registration's error, without
            // authenticated().
            QCoro::Task<> load = m_authSession.loadProfile();
            co_await std::move(load);
            if (!self)
                co_return;
            completeAuthenticatedFlow();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Also reached with the verification pending; its changed() is what tells the page to show
    // that state.
    finishAttempt(self, Flow::registration, failure);
}
