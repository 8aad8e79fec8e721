/*
 * Builds the sign-in form and footer once and then keeps them in step with AuthFormState. Edits
 * and clicks go into the state; its changed signal comes back through refresh(), which rewrites
 * the notices, the enabled flags and the texts. A password sign-in passes validateForm() first and
 * then runs as a detached task, and the authenticated signal takes the navigator back to its first
 * route. Changes of texts and of style arrive separately, through the scope follower. The first
 * refresh needs the state and the finished widgets, so it comes last in the constructor.
 */
#include "features/auth/login_page.h"
#include "features/auth/auth_texts.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/auth/auth_action_button.h"
#include "features/auth/auth_chrome.h"
#include "features/auth/auth_form_state.h"
#include "features/auth/auth_notice.h"
#include "features/auth/auth_text_field.h"
#include "features/auth/quick_login_button.h"
#include "features/auth/register_page.h"
#include "platform/controls/app_version_label.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The order of the buttons on the page. An index here is also the index into m_quickButtons, whose
// size of 3 is fixed in the header and has to grow together with this list.
constexpr std::array kProviders = {
    QuickLoginProvider::google, QuickLoginProvider::apple, QuickLoginProvider::github};

// A line, the word "or", a line; painted in the outline colour.
class OrDivider : public QWidget
{
public:
    explicit OrDivider(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"login.or"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        m_text = text;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        // The height follows the font, so the scaled font from refreshStyle() makes the divider
        // taller; the width is a mere hint, since the policy is Expanding.
        return {kGapSection * 4, QFontMetrics(font()).height() + kPaddingXs};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VantleAppTheme &theme = ThemeScope::of(this);
        // Colours a theme leaves undefined are replaced: the lines fall back to outline, the word
        // to onSurface.
        const QColor line = theme.scheme.outlineVariant.isValid() ? theme.scheme.outlineVariant
                                                                  : theme.scheme.outline;
        const QColor ink =
            theme.scheme.outline.isValid() ? theme.scheme.outline : theme.scheme.onSurface;
        QPainter painter(this);
        painter.setFont(font());
        const int textWidth = painter.fontMetrics().horizontalAdvance(m_text);
        const int middle = height() / 2;
        const int gap = kPaddingM;
        // In a width of 300 with a word 40 wide, left is 130: the lines run from 0 to 130 - gap
        // and from 170 + gap to 300.
        const int left = (width() - textWidth) / 2;
        painter.setPen(QPen(line, 1));
        // max and min stop the lines at the edges when the word leaves no room for the gap;
        // without them they would run backwards out of the widget.
        painter.drawLine(0, middle, std::max(0, left - gap), middle);
        painter.drawLine(std::min(width(), left + textWidth + gap), middle, width(), middle);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// Shared by buildForm() and refreshStyle(), so that the warning keeps the same colour rule after a
// change of theme.
QColor warningColor(const VantleColorScheme &scheme)
{
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

// The same fallback as for the divider's word, used by the version label.
QColor outlineOr(const VantleAppTheme &theme)
{
    return theme.scheme.outline.isValid() ? theme.scheme.outline : theme.scheme.onSurface;
}

} // namespace

LoginPage::LoginPage(AuthSessionController &authSession,
                     ApiClient &apiClient,
                     CaptchaTokenProvider captchaTokenProvider,
                     SharedTask<AppVersionInfo> versionInfo,
                     QWidget *parent)
    : QWidget(parent)
    , m_authSession(authSession)
    , m_apiClient(apiClient)
    , m_captchaTokenProvider(std::move(captchaTokenProvider))
{
    setObjectName(u"login-page"_s);
    // The state gets the member, because the parameter of the same purpose has already been moved
    // from. The strings are passed as a callback, so they are looked up at the time of use and not
    // fixed at construction.
    m_state = new AuthFormState(
        authSession,
        apiClient,
        m_captchaTokenProvider,
        [this]() -> const AppStrings & { return strings(this); },
        this);
    connect(m_state, &AuthFormState::changed, this, &LoginPage::refresh);
    connect(m_state, &AuthFormState::authenticated, this, &LoginPage::completeAuthenticatedFlow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AuthChrome::Options options;
    options.backButtonKey = u"login.back"_s;
    options.alwaysShowBack = true;
    // Title and subtitle start empty; refreshTexts() fills them in.
    m_chrome =
        new AuthChrome({}, {}, buildForm(), buildFooter(std::move(versionInfo)), options, this);
    layout->addWidget(m_chrome);
    refreshTexts();
    // Without this call the notices and buttons would keep their initial look until the state
    // first reports a change.
    refresh();
}

LoginPage::~LoginPage() = default;

// Creates the widgets mostly without texts, which refreshTexts() supplies. The form is returned
// without a parent and handed to AuthChrome.
QWidget *LoginPage::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(u"login-form"_s);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingM);

    m_disclosure = new QLabel(form);
    m_disclosure->setObjectName(u"login.disclosure"_s);
    m_disclosure->setWordWrap(true);
    layout->addWidget(m_disclosure);

    for (size_t index = 0; index < kProviders.size(); ++index) {
        const QuickLoginProvider provider = kProviders[index];
        auto *button = new QuickLoginButton(provider, form);
        // provider is captured by value, since the loop variable is gone by the time of a click.
        // The click cannot await the coroutine, so it runs detached.
        connect(button, &QPushButton::clicked, this, [this, provider] {
            runDetached(m_state->startQuickLogin(provider), u"quick login"_s);
        });
        m_quickButtons[index] = button;
        layout->addWidget(button);
    }

    auto *divider = new OrDivider(form);
    m_orDivider = divider;
    layout->addWidget(divider);

    m_email = AuthTextField::requiredEmail(u"login"_s, form);
    layout->addWidget(m_email);

    m_password = AuthTextField::requiredPassword(u"login"_s, form);
    layout->addWidget(m_password);

    // Any edit clears the error, not the warning.
    connect(m_email->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state->setEmail(text);
        m_state->clearError();
    });
    connect(m_password->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state->setPassword(text);
        m_state->clearError();
    });
    // Return in either field takes the same path as the button, validation included.
    for (AuthTextField *field : {m_email, m_password})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, &LoginPage::submit);

    // The colours read here are the first ones; refreshStyle() sets them again when the theme
    // changes.
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_errorNotice = new AuthNotice({}, AuthGlyphs::Glyph::error, theme.scheme.error, form);
    m_errorNotice->setObjectName(u"login.error"_s);
    layout->addWidget(m_errorNotice);
    m_warningNotice =
        new AuthNotice({}, AuthGlyphs::Glyph::notice, warningColor(theme.scheme), form);
    m_warningNotice->setObjectName(u"login.warning"_s);
    layout->addWidget(m_warningNotice);

    layout->addSpacing(kPaddingXs);
    m_submit = new AuthActionButton(AuthGlyphs::Glyph::login, form);
    m_submit->setObjectName(u"login.submit"_s);
    connect(m_submit, &QPushButton::clicked, this, &LoginPage::submit);
    layout->addWidget(m_submit);

    m_register = new QPushButton(form);
    m_register->setObjectName(u"login.register"_s);
    m_register->setProperty("variant", u"text"_s);
    connect(m_register, &QPushButton::clicked, this, &LoginPage::openRegister);
    layout->addWidget(m_register, 0, Qt::AlignHCenter);
    return form;
}

QWidget *LoginPage::buildFooter(SharedTask<AppVersionInfo> versionInfo)
{
    auto *footer = new QWidget;
    footer->setObjectName(u"login-footer"_s);
    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingXs);
    m_sharing = new QPushButton(footer);
    m_sharing->setObjectName(u"login.sso-sharing-details"_s);
    m_sharing->setProperty("variant", u"text"_s);
    connect(m_sharing, &QPushButton::clicked, this, &LoginPage::openSharingDetails);
    layout->addWidget(m_sharing, 0, Qt::AlignHCenter);
    // Without a valid task there is no version label: m_version stays null and the footer holds
    // the sharing button alone.
    if (versionInfo.isValid()) {
        auto *version = new AppVersionLabel(std::move(versionInfo), footer);
        version->setObjectName(u"login.version"_s);
        version->setAlignment(Qt::AlignCenter);
        version->setTextStyle([](const VantleAppTheme &theme) {
            return theme.textTheme.bodySmall.withColor(outlineOr(theme));
        });
        layout->addWidget(version);
        m_version = version;
    }
    return footer;
}

// Runs by itself when the texts change, and at the end of refresh(), because the quick-login
// labels depend on the state as well as on the language.
void LoginPage::refreshTexts()
{
    const AppStrings &texts = strings(this);
    m_chrome->setTitle(texts.commandAccessLabel());
    m_chrome->setSubtitle(texts.loginSubtitle());
    m_disclosure->setText(AuthTexts(texts).thirdPartySignInDisclosure());
    // m_orDivider is declared as QWidget because OrDivider is local to this file; buildForm()
    // assigns nothing else to it, so the cast holds.
    static_cast<OrDivider *>(m_orDivider)->setText(texts.orSeparator());
    m_email->setLabel(texts.emailLabel());
    m_password->setLabel(texts.passwordLabel());
    m_password->setVisibilityTooltips(texts.showPasswordTooltip(), texts.hidePasswordTooltip());
    m_submit->setLabels(texts.loginLabel(), texts.loggingInLabel());
    m_register->setText(texts.createAccountLabel());
    m_sharing->setText(AuthTexts(texts).thirdPartySharingListLabel());
    for (size_t index = 0; index < kProviders.size(); ++index) {
        const QString name = QuickLoginButton::displayName(kProviders[index]);
        // The array holds QPushButton pointers, but buildForm() fills it with QuickLoginButton
        // objects alone.
        auto *button = static_cast<QuickLoginButton *>(m_quickButtons[index]);
        // While apple is active, its button shows the opening text and the other two keep theirs.
        // With no quick login active the empty optional equals no provider, so all three offer to
        // continue.
        button->setLabel(m_state->activeQuickLogin() == kProviders[index]
                             ? texts.openingProvider(name)
                             : texts.continueWith(name));
    }
}

// Applies what depends on the theme and the text scale but not on the state, which is why
// refresh() does not call it.
void LoginPage::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    m_disclosure->setFont(theme.textTheme.bodySmall.font(scale));
    m_orDivider->setFont(theme.textTheme.bodySmall.font(scale));
    m_errorNotice->setColor(theme.scheme.error);
    m_warningNotice->setColor(warningColor(theme.scheme));
    // The icon receives its colours and the pixel ratio as plain values, so it has to be made anew
    // for another theme.
    m_register->setIcon(AuthGlyphs::icon(AuthGlyphs::Glyph::personAdd,
                                         AuthActionButton::kIconSize,
                                         theme.components.textButton.foreground,
                                         theme.colors.textDisabled,
                                         devicePixelRatioF()));
}

bool LoginPage::isBusy() const
{
    return m_state->isBusy();
}

std::optional<QuickLoginProvider> LoginPage::activeQuickLogin() const
{
    return m_state->activeQuickLogin();
}

std::optional<QString> LoginPage::errorMessage() const
{
    return m_state->errorMessage();
}

std::optional<QString> LoginPage::warningMessage() const
{
    return m_state->warningMessage();
}

// Copies the full state into the widgets instead of tracking what changed, so it may run at any
// time after construction and any number of times.
void LoginPage::refresh()
{
    const std::optional<QString> &error = m_state->errorMessage();
    const std::optional<QString> &warning = m_state->warningMessage();
    // A missing message is written as an empty string, so no earlier text stays behind in the
    // hidden notice.
    m_errorNotice->setMessage(error.value_or(QString()));
    m_errorNotice->setVisible(error.has_value());
    m_warningNotice->setMessage(warning.value_or(QString()));
    m_warningNotice->setVisible(warning.has_value());
    // One flag governs submit, register, sharing and the provider buttons; the text fields are not
    // touched here.
    const bool enabled = m_state->actionsEnabled();
    m_submit->setBusy(m_state->isBusy());
    m_submit->setEnabled(enabled);
    m_register->setEnabled(enabled);
    m_sharing->setEnabled(enabled);
    for (QPushButton *button : m_quickButtons)
        button->setEnabled(enabled);
    refreshTexts();
}

bool LoginPage::validateForm()
{
    // Both fields show their message at once.
    const bool emailValid = m_email->validate();
    const bool passwordValid = m_password->validate();
    // Combines stored results: with && between the validate() calls themselves, an invalid email
    // would skip the password check.
    return emailValid && passwordValid;
}

void LoginPage::submit()
{
    // The fields show their messages even while an attempt runs; the state ignores the call.
    if (!validateForm())
        return;
    // signIn() takes no arguments: the email and password are already in the state, put there by
    // the textChanged handlers.
    runDetached(m_state->signIn(), u"password sign-in"_s);
}

// Also leaves any page pushed above this one, such as registration. Without a navigator around the
// page nothing happens.
void LoginPage::completeAuthenticatedFlow()
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->popToFirst();
}

void LoginPage::openRegister()
{
    // Looked up before the page is created, so that an early return leaves no page without an
    // owner.
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    // The captcha provider is not moved, as the member has to serve the next click too.
    auto *page = new RegisterPage(m_authSession, m_apiClient, m_captchaTokenProvider);
    navigator->push(AppRoute::page(page));
}

// Returns quietly without a navigator, without a router, or when the router builds nothing for
// "ai-sharing". These checks come before the scaffold is made, so no half-built page is left over.
void LoginPage::openSharingDetails()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    AppRouter *router = AppRouter::of(this);
    QWidget *sharing = router ? router->build(u"ai-sharing"_s, {}, this) : nullptr;
    if (!sharing)
        return;
    // The same text as on the button that opens the page.
    const QString title = AuthTexts::of(this).thirdPartySharingListLabel();
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding it to the layout makes body its parent, whichever parent the router gave it, so it is
    // destroyed along with body.
    layout->addWidget(sharing);
    auto *page = new PageScaffold(new PageAppBar(title), body);
    page->setObjectName(u"login.sso-sharing-page"_s);
    navigator->push(AppRoute::page(page));
}
