#include "features/auth/register_page.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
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
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QString localPart(const QString &email)
{
    const QString trimmed = email.trimmed();
    const qsizetype at = trimmed.indexOf(u'@');
    return at < 0 ? trimmed : trimmed.left(at);
}

} // namespace

QString derivedNameFromEmail(const QString &email)
{
    static const QRegularExpression separators(u"[._-]+"_s);
    static const QRegularExpression spaces(u"\\s+"_s,
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString name = localPart(email);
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
    slug.replace(others, u"-"_s);
    slug.remove(edges);
    return slug.isEmpty() ? u"personal"_s : slug;
}

Json personalRegistrationMetadata(const QString &email)
{
    return {{"account_type", "personal"},
            {"pending_org_name", derivedNameFromEmail(email).toStdString()},
            {"pending_org_slug", generatedPersonalSlug(email).toStdString()}};
}

RegisterPage::RegisterPage(AuthSessionController &authSession,
                           ApiClient &apiClient,
                           CaptchaTokenProvider captchaTokenProvider,
                           QWidget *parent)
    : QWidget(parent)
    , m_authSession(authSession)
    , m_apiClient(apiClient)
    , m_captchaTokenProvider(std::move(captchaTokenProvider))
{
    setObjectName(u"register-page"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chrome = new AuthChrome({}, {}, buildForm(), nullptr, AuthChrome::Options{}, this);
    layout->addWidget(m_chrome);
    refresh();
}

RegisterPage::~RegisterPage()
{
    for (const auto &connection : std::as_const(m_scopeConnections))
        disconnect(connection);
}

QWidget *RegisterPage::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(u"register-form"_s);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingM);

    m_email = AuthTextField::requiredEmail(u"register"_s, form);
    layout->addWidget(m_email);

    m_password = AuthTextField::requiredPassword(u"register"_s, form);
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
    connect(m_submit, &QPushButton::clicked, this, [this] {
        runDetached(submit(), u"registration"_s);
    });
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

bool RegisterPage::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        for (const auto &connection : std::as_const(m_scopeConnections))
            disconnect(connection);
        m_scopeConnections.clear();
        m_scopeConnections.append(
            AppStringsScope::onStringsChanged(this, [this] { refreshTexts(); }));
        m_scopeConnections.append(ThemeScope::onThemeChanged(this, [this] { refresh(); }));
        refresh();
    }
    return QWidget::event(event);
}

void RegisterPage::refreshTexts()
{
    const AppStrings &texts = strings(this);
    if (m_verificationPending) {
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
    if (m_verificationPending) {
        if (!m_verifyNotice) {
            // The form goes with its fields; the notice is all that is left to read.
            m_email = nullptr;
            m_password = nullptr;
            m_confirm = nullptr;
            m_errorNotice = nullptr;
            m_submit = nullptr;
            m_chrome->setContent(buildVerification());
        }
        m_verifyNotice->setColor(theme.scheme.primary);
        refreshTexts();
        return;
    }
    m_errorNotice->setColor(theme.scheme.error);
    m_errorNotice->setMessage(m_error.value_or(QString()));
    m_errorNotice->setVisible(m_error.has_value());
    m_submit->setBusy(m_submitting);
    m_submit->setEnabled(!m_submitting);
    refreshTexts();
}

bool RegisterPage::validateForm()
{
    const bool email = m_email->validate();
    const bool password = m_password->validate();
    const bool confirm = m_confirm->validate();
    return email && password && confirm;
}

bool RegisterPage::isCaptchaPayload(const std::optional<Json> &body)
{
    if (!body || !body->is_object())
        return false;
    const Json *error = JsonRead::find(*body, "error");
    return error && error->is_string() && error->get<std::string>() == "captcha_token_required";
}

QString RegisterPage::registrationErrorMessage(const AppStrings &texts,
                                               const ApiRequestException &failure)
{
    const std::optional<Json> &body = failure.body();
    if (!body || !body->is_object())
        return failure.message();
    if (isCaptchaPayload(body))
        return texts.registrationCaptchaRequired();
    const Json *reason = JsonRead::find(*body, "reason");
    if (reason && reason->is_string() && !reason->get<std::string>().empty())
        return QString::fromStdString(reason->get<std::string>());
    return failure.message();
}

QCoro::Task<> RegisterPage::postEmailCheck(std::optional<QString> captchaToken, QString email)
{
    Json body = {{"email", email.toStdString()}};
    if (captchaToken && !captchaToken->isEmpty())
        body["captchaToken"] = captchaToken->toStdString();
    ApiCallOptions options;
    options.data = std::move(body);
    QCoro::Task<HttpResponse> request = m_apiClient.post(kCheckEmailPath, std::move(options));
    co_await std::move(request);
}

QCoro::Task<std::optional<QString>> RegisterPage::checkEmailAvailability(QString email)
{
    const QPointer<RegisterPage> self(this);
    const std::optional<QString> kept = m_captchaToken;
    try {
        QCoro::Task<> check = postEmailCheck(kept, email);
        co_await std::move(check);
        co_return kept;
    } catch (const ApiRequestException &failure) {
        if (!isCaptchaPayload(failure.body()))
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
        m_error = strings(this).registrationCaptchaRequired();
        co_return std::nullopt;
    }
    m_captchaToken = token;
    QCoro::Task<> again = postEmailCheck(token, email);
    co_await std::move(again);
    co_return token;
}

QCoro::Task<> RegisterPage::submit()
{
    if (m_verificationPending || !validateForm() || m_submitting)
        co_return;
    const QPointer<RegisterPage> self(this);
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    m_error.reset();
    m_submitting = true;
    refresh();

    std::optional<QString> error;
    std::exception_ptr programError;
    try {
        QCoro::Task<std::optional<QString>> check = checkEmailAvailability(email);
        const std::optional<QString> token = co_await std::move(check);
        if (!self)
            co_return;
        if (!token && m_error) {
            m_submitting = false;
            refresh();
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
            QCoro::Task<> load = m_authSession.loadProfile();
            co_await std::move(load);
            if (!self)
                co_return;
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->popToFirst();
        }
    } catch (const ApiRequestException &failure) {
        if (self)
            error = registrationErrorMessage(strings(self), failure);
    } catch (const AppException &) {
        // The hosted service's own refusal is not shown.
        if (self)
            error = strings(self).registrationFailed();
    } catch (...) {
        programError = std::current_exception();
    }
    if (self) {
        if (error)
            m_error = error;
        m_submitting = false;
        refresh();
    }
    if (programError)
        std::rethrow_exception(programError);
}
