#pragma once

#include "core/app_version_info.h"
#include "core/auth/quick_login_provider.h"
#include "core/json.h"
#include "core/shared_task.h"
#include "features/auth/captcha_token_provider.h"

#include <QCoroTask>
#include <QWidget>

#include <array>
#include <exception>
#include <optional>

class ApiClient;
class AppException;
class AppStrings;
class ApiRequestException;
class AuthActionButton;
class AuthChrome;
class AuthNotice;
class AuthSessionController;
class AuthTextField;
class QLabel;
class QPushButton;

// The sign-in screen: password sign-in (with a captcha when the service's authentication
// configuration enables one), quick login through an OAuth provider, the way to registration,
// the data-sharing list and the version. Once signed in it returns its navigator to the
// first route.
class LoginPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kAuthConfigPath = QStringLiteral("/api/platform/auth-config");

    // The session controller and the client outlive the page.
    LoginPage(AuthSessionController &authSession,
              ApiClient &apiClient,
              CaptchaTokenProvider captchaTokenProvider,
              SharedTask<AppVersionInfo> versionInfo,
              QWidget *parent = nullptr);
    ~LoginPage() override;

    bool isBusy() const { return m_busy; }
    std::optional<QuickLoginProvider> activeQuickLogin() const { return m_activeQuickLogin; }
    std::optional<QString> errorMessage() const { return m_error; }
    std::optional<QString> warningMessage() const { return m_warning; }

    // Whether the service asks for the captcha before a password sign-in, from the decoded
    // answer of the authentication configuration.
    static bool isTurnstileLoginEnabled(const Json &authConfig);
    // Only failures of the hosted authentication service that name the captcha count.
    static bool isCaptchaAuthError(const AppException &failure);
    static QString profileWarningMessage(const AppStrings &texts,
                                         const ApiRequestException &failure);

protected:
    bool event(QEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildFooter(SharedTask<AppVersionInfo> versionInfo);
    void refresh();
    void refreshTexts();
    void refreshStyle();
    bool validateForm();
    void clearError();

    QCoro::Task<> submit();
    QCoro::Task<bool> captchaRequired();
    QCoro::Task<std::optional<QString>> requiredCaptchaToken();
    QCoro::Task<> signInAndLoadProfile(std::optional<QString> captchaToken);
    QCoro::Task<> startQuickLogin(QuickLoginProvider provider);
    QCoro::Task<> finishQuickLoginReturn();
    void completeAuthenticatedFlow();
    void openRegister();
    void openSharingDetails();

    AuthSessionController &m_authSession;
    ApiClient &m_apiClient;
    CaptchaTokenProvider m_captchaTokenProvider;

    AuthChrome *m_chrome = nullptr;
    QLabel *m_disclosure = nullptr;
    std::array<QPushButton *, 3> m_quickButtons{};
    QWidget *m_orDivider = nullptr;
    AuthTextField *m_email = nullptr;
    AuthTextField *m_password = nullptr;
    AuthNotice *m_errorNotice = nullptr;
    AuthNotice *m_warningNotice = nullptr;
    AuthActionButton *m_submit = nullptr;
    QPushButton *m_register = nullptr;
    QPushButton *m_sharing = nullptr;
    QWidget *m_version = nullptr;

    std::optional<QString> m_error;
    std::optional<QString> m_warning;
    std::optional<QuickLoginProvider> m_activeQuickLogin;
    bool m_completed = false;
    bool m_busy = false;
    QList<QMetaObject::Connection> m_scopeConnections;
};
