#pragma once

#include "core/app_version_info.h"
#include "core/auth/quick_login_provider.h"
#include "core/shared_task.h"
#include "features/auth/captcha_token_provider.h"
#include "platform/scope_follower.h"

#include <QWidget>

#include <array>
#include <optional>

class ApiClient;
class AuthActionButton;
class AuthFormState;
class AuthChrome;
class AuthNotice;
class AuthSessionController;
class AuthTextField;
class QLabel;
class QPushButton;

// The sign-in screen: password sign-in (with a captcha when the service's authentication
// configuration enables one), quick login through an OAuth provider, the way to registration,
// the data-sharing list and the version. Once signed in it returns its navigator to the
// first route. A view over its AuthFormState, which makes the calls.
class LoginPage : public QWidget
{
    Q_OBJECT

public:
    // The session controller and the client outlive the page.
    LoginPage(AuthSessionController &authSession,
              ApiClient &apiClient,
              CaptchaTokenProvider captchaTokenProvider,
              SharedTask<AppVersionInfo> versionInfo,
              QWidget *parent = nullptr);
    ~LoginPage() override;

    bool isBusy() const;
    std::optional<QuickLoginProvider> activeQuickLogin() const;
    std::optional<QString> errorMessage() const;
    std::optional<QString> warningMessage() const;

protected:
private:
    QWidget *buildForm();
    QWidget *buildFooter(SharedTask<AppVersionInfo> versionInfo);
    void refresh();
    void refreshTexts();
    void refreshStyle();
    bool validateForm();

    void submit();
    void completeAuthenticatedFlow();
    void openRegister();
    void openSharingDetails();

    AuthSessionController &m_authSession;
    ApiClient &m_apiClient;
    CaptchaTokenProvider m_captchaTokenProvider;
    AuthFormState *m_state = nullptr;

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

    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
