#include "features/auth/register_page.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/auth/auth_action_button.h"
#include "features/auth/auth_chrome.h"
#include "features/auth/auth_field_validators.h"
#include "features/auth/auth_notice.h"
#include "features/auth/auth_text_field.h"
#include "platform/navigation/app_navigator.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

RegisterPage::RegisterPage(AuthSessionController &authSession,
                           ApiClient &apiClient,
                           CaptchaTokenProvider captchaTokenProvider,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"register-page"_s);
    m_state = new AuthFormState(
        authSession,
        apiClient,
        std::move(captchaTokenProvider),
        [this]() -> const AppStrings & { return strings(this); },
        this);
    connect(m_state, &AuthFormState::changed, this, &RegisterPage::refresh);
    connect(m_state, &AuthFormState::authenticated, this, &RegisterPage::completeAuthenticatedFlow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chrome = new AuthChrome({}, {}, buildForm(), nullptr, AuthChrome::Options{}, this);
    layout->addWidget(m_chrome);
    refresh();
}

RegisterPage::~RegisterPage() = default;

QWidget *RegisterPage::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(u"register-form"_s);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingM);

    m_email = AuthTextField::requiredEmail(u"register"_s, form);
    connect(m_email->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state->setEmail(text);
    });
    layout->addWidget(m_email);

    m_password = AuthTextField::requiredPassword(u"register"_s, form);
    connect(m_password->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state->setPassword(text);
    });
    layout->addWidget(m_password);

    m_confirm = new AuthTextField(AuthTextField::Kind::secret, AuthGlyphs::Glyph::lock, form);
    m_confirm->setObjectName(u"register.confirm"_s);
    m_confirm->lineEdit()->setObjectName(u"register.confirm.input"_s);
    m_confirm->visibilityAction()->setObjectName(u"register.confirm.visibility"_s);
    m_confirm->setValidator([this](const QString &value) -> std::optional<QString> {
        if (value == m_password->text())
            return std::nullopt;
        return strings(this).passwordMismatchMessage();
    });
    layout->addWidget(m_confirm);

    m_errorNotice =
        new AuthNotice({}, AuthGlyphs::Glyph::error, ThemeScope::of(this).scheme.error, form);
    m_errorNotice->setObjectName(u"register.error"_s);
    layout->addWidget(m_errorNotice);

    layout->addSpacing(kPaddingXs);
    m_submit = new AuthActionButton(AuthGlyphs::Glyph::personAdd, form);
    m_submit->setObjectName(u"register.submit"_s);
    connect(m_submit, &QPushButton::clicked, this, &RegisterPage::submit);
    layout->addWidget(m_submit);
    return form;
}

QWidget *RegisterPage::buildVerification()
{
    m_verifyNotice =
        new AuthNotice({}, AuthGlyphs::Glyph::inbox, ThemeScope::of(this).scheme.primary);
    m_verifyNotice->setObjectName(u"register.verify-notice"_s);
    return m_verifyNotice;
}

void RegisterPage::refreshTexts()
{
    const AppStrings &texts = strings(this);
    if (m_state->isVerificationPending()) {
        m_chrome->setTitle(texts.verifyEmailTitle());
        m_chrome->setSubtitle(texts.verifyEmailSubtitle());
        if (m_verifyNotice)
            m_verifyNotice->setMessage(texts.verifyEmailHint());
        return;
    }
    m_chrome->setTitle(texts.createAccountLabel());
    m_chrome->setSubtitle(texts.registerSubtitle());
    m_email->setLabel(texts.emailLabel());
    m_password->setLabel(texts.passwordLabel());
    m_password->setVisibilityTooltips(texts.showPasswordTooltip(), texts.hidePasswordTooltip());
    m_confirm->setLabel(texts.confirmPasswordLabel());
    m_confirm->setVisibilityTooltips(texts.showConfirmPasswordTooltip(),
                                     texts.hideConfirmPasswordTooltip());
    m_submit->setLabels(texts.createAccountLabel(), texts.creatingAccountLabel());
}

void RegisterPage::refresh()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    if (m_state->isVerificationPending()) {
        if (!m_verifyNotice) {
            // The form goes with its fields; the notice is all that is left to read.
            m_email = nullptr;
            m_password = nullptr;
            m_confirm = nullptr;
            m_errorNotice = nullptr;
            m_submit = nullptr;
            m_chrome->setContent(buildVerification());
            // A widget added under a shown one appears only on the next pass of the event
            // loop; the notice shows together with the state that asks for it.
            m_verifyNotice->show();
        }
        m_verifyNotice->setColor(theme.scheme.primary);
        refreshTexts();
        return;
    }
    m_errorNotice->setColor(theme.scheme.error);
    const std::optional<QString> &error = m_state->errorMessage();
    m_errorNotice->setMessage(error.value_or(QString()));
    m_errorNotice->setVisible(error.has_value());
    m_submit->setBusy(m_state->isBusy());
    m_submit->setEnabled(!m_state->isBusy());
    refreshTexts();
}

bool RegisterPage::validateForm()
{
    const bool email = m_email->validate();
    const bool password = m_password->validate();
    const bool confirm = m_confirm->validate();
    return email && password && confirm;
}

void RegisterPage::submit()
{
    // Once the verification notice shows there are no fields left to validate.
    if (m_state->isVerificationPending() || !validateForm())
        return;
    runDetached(m_state->registerAccount(), u"registration"_s);
}

void RegisterPage::completeAuthenticatedFlow()
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->popToFirst();
}
