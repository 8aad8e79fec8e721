#pragma once

#include "features/auth/auth_form_state.h"
#include "features/auth/captcha_token_provider.h"
#include "platform/scope_follower.h"

#include <QWidget>

#include <optional>

class ApiClient;
class AuthActionButton;
class AuthChrome;
class AuthNotice;
class AuthSessionController;
class AuthTextField;

// The registration of a personal account. The service's e-mail check runs first and asks for
// a captcha when it wants one; the sign-up asks for a personal workspace named after the
// e-mail. With a session the page loads the profile and returns its navigator to the first
// route; without one it asks the user to confirm the e-mail. A view over its AuthFormState,
// which makes the calls.
class RegisterPage : public QWidget
{
    Q_OBJECT

public:
    // The session controller and the client outlive the page.
    RegisterPage(AuthSessionController &authSession,
                 ApiClient &apiClient,
                 CaptchaTokenProvider captchaTokenProvider,
                 QWidget *parent = nullptr);
    ~RegisterPage() override;

    bool isSubmitting() const { return m_state->isBusy(); }
    bool isVerificationPending() const { return m_state->isVerificationPending(); }
    std::optional<QString> errorMessage() const { return m_state->errorMessage(); }

protected:
private:
    QWidget *buildForm();
    QWidget *buildVerification();
    void refresh();
    void refreshTexts();
    bool validateForm();
    void submit();
    void completeAuthenticatedFlow();

    AuthFormState *m_state = nullptr;

    AuthChrome *m_chrome = nullptr;
    AuthTextField *m_email = nullptr;
    AuthTextField *m_password = nullptr;
    AuthTextField *m_confirm = nullptr;
    AuthNotice *m_errorNotice = nullptr;
    AuthActionButton *m_submit = nullptr;
    AuthNotice *m_verifyNotice = nullptr;

    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { refreshTexts(); }, [this] { refresh(); })};
};
