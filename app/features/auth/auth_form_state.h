#pragma once

#include "core/app_exception.h"
#include "core/auth/quick_login_provider.h"
#include "core/json.h"
#include "features/auth/captcha_token_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class ApiRequestException;
class AppStrings;
class AuthSessionController;

// What the sign-in and registration pages show: the form's fields, the running sign-in,
// quick login or registration, and its error and warning. It makes the calls (the captcha
// decision, the captcha, the e-mail check, the sign-in or sign-up and the profile load) and
// words their failures; the page validates its fields, renders this state and forwards what
// the user does.
class AuthFormState : public QObject
{
    Q_OBJECT

public:
    // The table the messages are worded in, asked when a message is made.
    using TextsProvider = std::function<const AppStrings &()>;
    // Which rules word a failure; sign-in and registration test them in different orders.
    enum class Flow { signIn, quickLogin, registration };

    // Raised when the service wants a captcha and none was obtained.
    class CaptchaVerificationRequired : public AppException
    {
    public:
        CaptchaVerificationRequired()
            : AppException(QStringLiteral("captcha_verification_required"))
        {}
    };

    static inline const QString kAuthConfigPath = QStringLiteral("/api/platform/auth-config");
    static inline const QString kCheckEmailPath = QStringLiteral("/api/register/check-email");

    // The session controller and the client outlive the state. Without texts, English.
    AuthFormState(AuthSessionController &authSession,
                  ApiClient &apiClient,
                  CaptchaTokenProvider captchaTokenProvider,
                  TextsProvider texts = {},
                  QObject *parent = nullptr);
    ~AuthFormState() override;

    // The fields as the user edits them; an attempt reads them when it sends them.
    void setEmail(const QString &email) { m_email = email; }
    void setPassword(const QString &password) { m_password = password; }

    // A password sign-in, a registration or the profile load after a quick login is running.
    bool isBusy() const { return m_busy; }
    std::optional<QuickLoginProvider> activeQuickLogin() const { return m_activeQuickLogin; }
    // No attempt runs: the page's buttons are enabled.
    bool actionsEnabled() const { return !m_busy && !m_activeQuickLogin; }
    const std::optional<QString> &errorMessage() const { return m_error; }
    const std::optional<QString> &warningMessage() const { return m_warning; }
    // The sign-up succeeded without a session: the e-mail waits for its confirmation.
    bool isVerificationPending() const { return m_verificationPending; }

    void clearError();
    // Each ignores the call while another attempt runs.
    QCoro::Task<> signIn();
    QCoro::Task<> startQuickLogin(QuickLoginProvider provider);
    QCoro::Task<> registerAccount();

    // Whether the service asks for the captcha before a password sign-in, from the decoded
    // answer of the authentication configuration.
    static bool isTurnstileLoginEnabled(const Json &authConfig);
    // Only failures of the hosted authentication service that name the captcha count.
    static bool isCaptchaAuthError(const AppException &failure);
    static QString profileWarningMessage(const AppStrings &texts,
                                         const ApiRequestException &failure);
    // The message for a failed e-mail check, sign-up or profile load.
    static QString registrationErrorMessage(const AppStrings &texts,
                                            const ApiRequestException &failure);
    // The error a flow shows for failure; none for a program error, which passes on.
    static std::optional<QString>
    failureMessage(Flow flow, const AppStrings &texts, const std::exception_ptr &failure);

Q_SIGNALS:
    void changed();
    // A sign-in or registration with a session finished; emitted at most once.
    void authenticated();

private:
    const AppStrings &texts() const;
    void completeAuthenticatedFlow();
    // Ends an attempt of flow (its busy state, the error it shows, changed()); a failure
    // without a message, a program error, goes on. self may be gone by then.
    static void finishAttempt(const QPointer<AuthFormState> &self,
                              Flow flow,
                              const std::exception_ptr &failure);

    QCoro::Task<bool> captchaRequired();
    QCoro::Task<std::optional<QString>> requiredCaptchaToken();
    QCoro::Task<> signInAndLoadProfile(std::optional<QString> captchaToken);
    QCoro::Task<> finishQuickLoginReturn();
    QCoro::Task<std::optional<QString>> checkEmailAvailability(QString email);
    QCoro::Task<> postEmailCheck(std::optional<QString> captchaToken, QString email);

    AuthSessionController &m_authSession;
    ApiClient &m_apiClient;
    CaptchaTokenProvider m_captchaTokenProvider;
    TextsProvider m_texts;

    QString m_email;
    QString m_password;
    std::optional<QString> m_error;
    std::optional<QString> m_warning;
    std::optional<QuickLoginProvider> m_activeQuickLogin;
    bool m_busy = false;
    bool m_completed = false;
    bool m_verificationPending = false;
    // The last captcha token of a registration; later e-mail checks and sign-ups reuse it.
    std::optional<QString> m_captchaToken;
};

// The text before the first "@" of the trimmed e-mail, its runs of ".", "_", "-" and white
// space made single spaces; "Personal workspace" when nothing is left.
QString derivedNameFromEmail(const QString &email);
// The same part in lower case, its runs of anything but a-z and 0-9 made single "-", without
// a leading or trailing "-"; "personal" when nothing is left.
QString generatedPersonalSlug(const QString &email);
// {"account_type": "personal", "pending_org_name": ..., "pending_org_slug": ...}
Json personalRegistrationMetadata(const QString &email);
