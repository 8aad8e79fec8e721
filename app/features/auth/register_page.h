#pragma once

#include "core/json.h"
#include "features/auth/captcha_token_provider.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class ApiClient;
class ApiRequestException;
class AppStrings;
class AuthActionButton;
class AuthChrome;
class AuthNotice;
class AuthSessionController;
class AuthTextField;

// The registration of a personal account. The service's e-mail check runs first and asks for
// a captcha when it wants one; the sign-up asks for a personal workspace named after the
// e-mail. With a session the page loads the profile and returns its navigator to the first
// route; without one it asks the user to confirm the e-mail.
class RegisterPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCheckEmailPath = QStringLiteral("/api/register/check-email");

    // The session controller and the client outlive the page.
    RegisterPage(AuthSessionController &authSession,
                 ApiClient &apiClient,
                 CaptchaTokenProvider captchaTokenProvider,
                 QWidget *parent = nullptr);
    ~RegisterPage() override;

    bool isSubmitting() const { return m_submitting; }
    bool isVerificationPending() const { return m_verificationPending; }
    std::optional<QString> errorMessage() const { return m_error; }

    // The message for a failed e-mail check, sign-up or profile load.
    static QString registrationErrorMessage(const AppStrings &texts,
                                            const ApiRequestException &failure);
    static bool isCaptchaPayload(const std::optional<Json> &body);

protected:
    bool event(QEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildVerification();
    void refresh();
    void refreshTexts();
    bool validateForm();

    QCoro::Task<> submit();
    QCoro::Task<std::optional<QString>> checkEmailAvailability(QString email);
    QCoro::Task<> postEmailCheck(std::optional<QString> captchaToken, QString email);

    AuthSessionController &m_authSession;
    ApiClient &m_apiClient;
    CaptchaTokenProvider m_captchaTokenProvider;

    AuthChrome *m_chrome = nullptr;
    AuthTextField *m_email = nullptr;
    AuthTextField *m_password = nullptr;
    AuthTextField *m_confirm = nullptr;
    AuthNotice *m_errorNotice = nullptr;
    AuthActionButton *m_submit = nullptr;
    AuthNotice *m_verifyNotice = nullptr;

    std::optional<QString> m_error;
    bool m_submitting = false;
    bool m_verificationPending = false;
    std::optional<QString> m_captchaToken;
    QList<QMetaObject::Connection> m_scopeConnections;
};

// The text before the first "@" of the trimmed e-mail, its runs of ".", "_", "-" and white
// space made single spaces; "Personal workspace" when nothing is left.
QString derivedNameFromEmail(const QString &email);
// The same part in lower case, its runs of anything but a-z and 0-9 made single "-", without
// a leading or trailing "-"; "personal" when nothing is left.
QString generatedPersonalSlug(const QString &email);
// {"account_type": "personal", "pending_org_name": ..., "pending_org_slug": ...}
Json personalRegistrationMetadata(const QString &email);
