/*
 * Drives the login page through its widgets against fake HTTP and auth services, then checks the
 * notices shown, the requests received and the navigation depth. Each test builds its own harness,
 * prepares the fake replies, opens the page and acts on widgets by object name. Sign-in finishes
 * in later turns of the event loop, so outcomes are polled with the QTRY macros before the plain
 * checks that follow. Depth tells whether the page closed: 2 is the login page above the home
 * page, 1 is the first route alone.
 */
#include "auth_page_harness.h"

#include "core/api/api_request_exception.h"
#include "core/method_channel.h"
#include "features/auth/auth_form_state.h"
#include "features/auth/auth_text_field.h"
#include "features/auth/login_page.h"
#include "features/auth/quick_login_button.h"
#include "features/auth/register_page.h"
#include "features/consent/ai_sharing_page.h"

#include "support/json_compare.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// Test data columns are stored as QVariant, so both types must be declared as metatypes, at global
// scope and before addColumn or QFETCH uses them.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::shared_ptr<ApiRequestException>)

namespace {

// Longer than the 8 characters the form demands, so it passes validation and the refusal comes
// from the service.
const QString kWrongPassword = u"not-the-password"_s;

// Adds the login page and its object names to the shared harness; the inherited constructor also
// lets a test choose the language.
struct LoginSetup : AuthPageHarness
{
    using AuthPageHarness::AuthPageHarness;

    // With asFirstRoute the page is the bottom route (depth 1) and has nothing to return to;
    // otherwise it lies above the home page (depth 2).
    LoginPage *open(bool asFirstRoute = false)
    {
        page = new LoginPage(
            *session.controller, *session.client, captchaProvider(), SharedTask<AppVersionInfo>());
        show(page, asFirstRoute);
        return page;
    }

    // Returns right after the click without waiting for the outcome, so callers can look at the
    // busy state or poll for the result.
    void signIn(const QString &email, const QString &password)
    {
        type(u"login.email.input"_s, email);
        type(u"login.password.input"_s, password);
        click(u"login.submit"_s);
    }

    // The buttons that must be disabled together while an attempt runs. The back button and the
    // password visibility action are not among them.
    QList<QPushButton *> actionButtons() const
    {
        return {button(u"login.submit"_s),
                button(u"login.register"_s),
                button(u"login.sso-sharing-details"_s),
                button(u"login.quick.google"_s),
                button(u"login.quick.apple"_s),
                button(u"login.quick.github"_s)};
    }

    // Becomes null when the page is destroyed, as can happen after a pop. Don't dereference it
    // once a sign-in has closed the page.
    QPointer<LoginPage> page;
};

} // namespace

class TestLoginPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsValidateOnSubmit_data();
    void fieldsValidateOnSubmit();
    void wrongPasswordShowsTheServiceMessage();
    void editingClearsTheErrorButNotTheWarning();
    void enterSubmits();
    void signInPopsToTheFirstRoute();
    void captchaDecision_data();
    void captchaDecision();
    void captchaRejectedOnceThenAccepted();
    void captchaRejectedTwiceShowsTheMessage();
    void closedCaptchaSendsNothing();
    void profileWarningMessages_data();
    void profileWarningMessages();
    void profileServerErrorCompletesWithWarning();
    void profileLoginRequiredKeepsThePage();
    void busyDisablesEveryButton();
    void quickLoginWithoutHostFails();
    void quickLoginCancelledShowsNothing();
    void quickLoginSignsInAndPops();
    void passwordVisibilityToggles();
    void backButton();
    void createAccountAndSharingListOpenPages();
    void chineseTexts();
};

// An empty expected error means that the field is accepted. The last row expects none, so it is
// the one that takes the valid branch of the test.
void TestLoginPage::fieldsValidateOnSubmit_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");

    const QString invalidEmail = u"Enter a valid email."_s;
    const QString tooShort = u"Enter at least 8 characters."_s;
    QTest::newRow("both empty") << QString() << QString() << invalidEmail << tooShort;
    QTest::newRow("no @") << u"ada.example.com"_s << u"12345678"_s << invalidEmail << QString();
    // The e-mail is trimmed before it is checked, so three spaces count as empty even though the
    // password, at exactly 8 characters, passes.
    QTest::newRow("spaces only") << u"   "_s << u"12345678"_s << invalidEmail << QString();
    // The e-mail check asks for little more than an @. The password has 7 characters, one short of
    // the minimum.
    QTest::newRow("only @ passes") << u"@"_s << u"1234567"_s << QString() << tooShort;
    // The password is not trimmed: 8 spaces are 8 characters. The e-mail loses its outer spaces
    // and is sent as a@b.
    QTest::newRow("8 spaces pass") << u"  a@b  "_s << u"        "_s << QString() << QString();
}

void TestLoginPage::fieldsValidateOnSubmit()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);
    LoginSetup setup;
    setup.open();

    setup.signIn(email, password);

    const auto *emailField = setup.find<AuthTextField>(u"login.email"_s);
    const auto *passwordField = setup.find<AuthTextField>(u"login.password"_s);
    QCOMPARE(emailField->errorMessage().value_or(QString()), emailError);
    QCOMPARE(passwordField->errorMessage().value_or(QString()), passwordError);
    if (!emailError.isEmpty() || !passwordError.isEmpty()) {
        // The absence of a request can't be polled for, so the event loop runs for 50 ms to let a
        // wrongly started one arrive. The count covers all requests, so opening the page must not
        // send one either.
        QTest::qWait(50);
        QCOMPARE(setup.session.service.requests().size(), 0);
    } else {
        // Valid: the attempt is made with the e-mail trimmed (and refused by the fake).
        QTRY_VERIFY(setup.notice(u"login.error"_s).has_value());
        const auto grants = setup.session.service.requests("POST", "/auth/v1/token");
        QCOMPARE(grants.size(), 1);
        QCOMPARE(QString::fromStdString(grants.first().json().value("email", "")), u"a@b"_s);
    }
}

void TestLoginPage::wrongPasswordShowsTheServiceMessage()
{
    LoginSetup setup;
    setup.open();

    setup.signIn(SessionFixture::kEmail, kWrongPassword);

    QTRY_COMPARE(setup.notice(u"login.error"_s), std::optional(u"Invalid login credentials"_s));
    // Read without polling, so the page must have left its busy state by the time the notice is
    // visible.
    QVERIFY(!setup.page->isBusy());
    QCOMPARE(setup.navigator->depth(), 2);
    QVERIFY(!setup.session.controller->user());
    QVERIFY(setup.button(u"login.submit"_s)->isEnabled());
}

void TestLoginPage::editingClearsTheErrorButNotTheWarning()
{
    LoginSetup setup;
    setup.open();
    setup.signIn(SessionFixture::kEmail, kWrongPassword);
    QTRY_VERIFY(setup.notice(u"login.error"_s).has_value());

    // One deleted character is enough of an edit. The notice is then checked without polling, so
    // it must go during the key event itself.
    QTest::keyClick(setup.edit(u"login.email.input"_s), Qt::Key_Backspace);

    QVERIFY(!setup.notice(u"login.error"_s).has_value());
}

void TestLoginPage::enterSubmits()
{
    LoginSetup setup;
    setup.open();
    setup.type(u"login.email.input"_s, SessionFixture::kEmail);
    setup.type(u"login.password.input"_s, kWrongPassword);

    QTest::keyClick(setup.edit(u"login.password.input"_s), Qt::Key_Return);

    QTRY_COMPARE(setup.notice(u"login.error"_s), std::optional(u"Invalid login credentials"_s));
    // One key press must give one attempt, not one from the field and another from the button.
    QCOMPARE(setup.session.auth.counters().passwordGrants, 1);
}

void TestLoginPage::signInPopsToTheFirstRoute()
{
    LoginSetup setup;
    setup.open();
    setup.signIn(SessionFixture::kEmail, SessionFixture::kPassword);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    // Depth 1 alone would not tell which route is left, so the widget is compared with the home
    // page too.
    QCOMPARE(setup.navigator->currentRoute()->widget, setup.home);
    QCOMPARE(setup.session.controller->user()->email, std::optional(SessionFixture::kEmail));
    QCOMPARE(setup.session.controller->personalOrgIdValue(), std::optional(u"personal-1"_s));
    // No captcha token is required in this test, so the provider must stay untouched.
    QCOMPARE(setup.captchaCalls, 0);
}

// A captcha is asked for only when a successful reply has the boolean true and the provider name
// spelled exactly "turnstile". The other rows each break one of these conditions.
void TestLoginPage::captchaDecision_data()
{
    QTest::addColumn<Json>("authConfig");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("asksForCaptcha");

    QTest::newRow("turnstile enabled")
        << Json{{"captcha", {{"enabled", true}, {"provider", "turnstile"}}}} << 200 << true;
    // The text "true" is not the boolean and does not count as enabled.
    QTest::newRow("enabled as text")
        << Json{{"captcha", {{"enabled", "true"}, {"provider", "turnstile"}}}} << 200 << false;
    QTest::newRow("other provider")
        << Json{{"captcha", {{"enabled", true}, {"provider", "hcaptcha"}}}} << 200 << false;
    QTest::newRow("provider case")
        << Json{{"captcha", {{"enabled", true}, {"provider", "Turnstile"}}}} << 200 << false;
    QTest::newRow("disabled") << Json{{"captcha", {{"enabled", false}, {"provider", "turnstile"}}}}
                              << 200 << false;
    // An array where an object is expected must be read as no captcha, not break the sign-in.
    QTest::newRow("not a map") << Json::array({1}) << 200 << false;
    // The body would ask for a captcha, but the status 500 makes it void.
    QTest::newRow("server error") << Json{{"captcha",
                                           {{"enabled", true}, {"provider", "turnstile"}}}}
                                  << 500 << false;
}

// Without a captcha decision for it the attempt goes ahead without a token, and a refusal
// that names the captcha is shown as it is, with no second attempt.
void TestLoginPage::captchaDecision()
{
    QFETCH(Json, authConfig);
    QFETCH(int, status);
    QFETCH(bool, asksForCaptcha);
    LoginSetup setup;
    // The fake now refuses a sign-in without this token, so both outcomes are visible: a page that
    // asks gets in, and one that doesn't shows the refusal.
    setup.session.auth.setRequiredCaptchaToken(u"good-token"_s);
    // Replaced before the page opens, so the reply is in place whenever the page fetches it.
    setup.session.service.route(
        "GET", AuthFormState::kAuthConfigPath, FakeResponse::json(authConfig, status));
    // Filled for the rows that expect no captcha as well. Zero calls then mean that the page did
    // not ask, not that there was nothing to give.
    setup.captchaTokens = {u"good-token"_s};
    setup.open();

    setup.signIn(SessionFixture::kEmail, SessionFixture::kPassword);

    if (asksForCaptcha) {
        QTRY_COMPARE(setup.navigator->depth(), 1);
        QCOMPARE(setup.captchaCalls, 1);
    } else {
        QTRY_COMPARE(
            setup.notice(u"login.error"_s),
            std::optional(u"captcha protection: request disallowed (no captcha_token found)"_s));
        QCOMPARE(setup.captchaCalls, 0);
        QCOMPARE(setup.session.auth.counters().passwordGrants, 1);
    }
}

void TestLoginPage::captchaRejectedOnceThenAccepted()
{
    LoginSetup setup;
    setup.session.auth.setRequiredCaptchaToken(u"good-token"_s);
    // Tokens are handed out in order. The first is refused, which makes the page ask again; the
    // second is right once its surrounding white space is removed.
    setup.captchaTokens = {u"stale-token"_s, u"  good-token \n"_s};
    setup.open();

    setup.signIn(SessionFixture::kEmail, SessionFixture::kPassword);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.captchaCalls, 2);
    const auto grants = setup.session.service.requests("POST", "/auth/v1/token");
    QCOMPARE(grants.size(), 2);
    // Index 1 is the second attempt. It must carry the trimmed token, without the spaces and line
    // break the provider returned.
    QCOMPARE_JSON(grants.at(1).json()["gotrue_meta_security"],
                  Json({{"captcha_token", "good-token"}}));
}

void TestLoginPage::captchaRejectedTwiceShowsTheMessage()
{
    LoginSetup setup;
    setup.session.auth.setRequiredCaptchaToken(u"good-token"_s);
    // The third token would be accepted. That it stays unused proves the limit: two captchas, two
    // grants, then the message.
    setup.captchaTokens = {u"stale-token"_s, u"stale-again"_s, u"good-token"_s};
    setup.open();

    setup.signIn(SessionFixture::kEmail, SessionFixture::kPassword);

    QTRY_COMPARE(
        setup.notice(u"login.error"_s),
        std::optional(u"captcha protection: request disallowed (invalid-input-response)"_s));
    QCOMPARE(setup.captchaCalls, 2);
    QCOMPARE(setup.session.auth.counters().passwordGrants, 2);
    QCOMPARE(setup.navigator->depth(), 2);
}

void TestLoginPage::closedCaptchaSendsNothing()
{
    LoginSetup setup;
    setup.session.auth.setRequiredCaptchaToken(u"good-token"_s);
    // A token of spaces is empty after trimming and is treated like a captcha the user closed: no
    // grant is sent and the captcha is not opened again.
    setup.captchaTokens = {u"   "_s};
    setup.open();

    setup.signIn(SessionFixture::kEmail, SessionFixture::kPassword);

    QTRY_COMPARE(setup.notice(u"login.error"_s),
                 std::optional(u"Captcha verification is required before login can continue."_s));
    QCOMPARE(setup.captchaCalls, 1);
    QCOMPARE(setup.session.auth.counters().passwordGrants, 0);
    QVERIFY(setup.button(u"login.submit"_s)->isEnabled());
}

void TestLoginPage::profileWarningMessages_data()
{
    // The pointer to the base type keeps the real exception type, which decides the wording.
    // Storing the exception by value would slice the login-required case down to the base.
    QTest::addColumn<std::shared_ptr<ApiRequestException>>("failure");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("expected");

    // Returns the base pointer type explicitly, because a value streamed into a row must have
    // exactly the type of its column.
    const auto loginRequired = [](const QString &message) {
        return std::shared_ptr<ApiRequestException>(new ApiLoginRequiredException(message));
    };
    // The stock text "Login required" would add nothing to the sentence, so it is left out.
    QTest::newRow("login required, default message")
        << loginRequired(u"Login required"_s) << false
        << u"Signed in, but the API did not accept this session yet. Please try again later."_s;
    // A message of its own is appended after one space.
    QTest::newRow("login required, own message")
        << loginRequired(u"Token expired"_s) << false
        << u"Signed in, but the API did not accept this session yet. Please try again later. Token expired"_s;
    // An empty message must not leave a trailing space behind.
    QTest::newRow("login required, empty message")
        << loginRequired(QString()) << false
        << u"Signed in, but the API did not accept this session yet. Please try again later."_s;
    // Other failures put the message after a colon. The status code, here 500, does not appear.
    QTest::newRow("other failure")
        << std::make_shared<ApiRequestException>(u"Request failed"_s, 500) << false
        << u"Signed in, but account details could not be loaded: Request failed"_s;
    // The Chinese text has its own full-width colon, while the message from the failure is passed
    // through untranslated.
    QTest::newRow("other failure, Chinese") << std::make_shared<ApiRequestException>(u"boom"_s, 503)
                                            << true << u"已登录，但无法加载账户详情：boom"_s;
}

void TestLoginPage::profileWarningMessages()
{
    QFETCH(std::shared_ptr<ApiRequestException>, failure);
    QFETCH(bool, chinese);
    QFETCH(QString, expected);

    // Called without a page, so the wording is checked apart from the sign-in flow.
    QCOMPARE(AuthFormState::profileWarningMessage(
                 chinese ? AppStrings::chinese() : AppStrings::english(), *failure),
             expected);
}

void TestLoginPage::profileServerErrorCompletesWithWarning()
{
    // The same failure ends in two ways. Above the home page the login page closes, and depth
    // falls from 2 to 1. As the first route it can't close, so it stays and shows the warning.
    for (const bool asFirstRoute : {false, true}) {
        LoginSetup setup;
        // The password grant still succeeds; only loading the profile afterwards fails.
        setup.session.service.route("GET",
                                    "/api/auth/profile",
                                    FakeResponse::json({{"message", "Profile store down"}}, 500));
        setup.open(asFirstRoute);

        setup.signIn(SessionFixture::kEmail, SessionFixture::kPassword);

        if (!asFirstRoute) {
            QTRY_COMPARE(setup.navigator->depth(), 1);
        } else {
            QTRY_COMPARE(setup.notice(u"login.warning"_s),
                         std::optional(u"Signed in, but account details could not be loaded: "
                                       "Profile store down"_s));
            // The sign-in did succeed, so the text belongs in the warning notice and the error
            // notice must stay absent.
            QVERIFY(!setup.notice(u"login.error"_s));
            QCOMPARE(setup.navigator->depth(), 1);
            // Polled, unlike the checks above, because the busy state may end after the warning
            // appears.
            QTRY_VERIFY(!setup.page->isBusy());
        }
        // The session stays signed in either way.
        QVERIFY(setup.session.controller->user());
    }
}

void TestLoginPage::profileLoginRequiredKeepsThePage()
{
    LoginSetup setup;
    // A 401 on its own could be mended by refreshing the token. The queued refusal of the refresh
    // closes that way, so loading the profile ends as login required. Unlike a server error, this
    // is shown as an error and keeps the page open.
    setup.session.service.route(
        "GET", "/api/auth/profile", FakeResponse::json({{"message", "Unauthorized"}}, 401));
    setup.session.auth.failNextRefreshes(
        {FakeResponse::json({{"error_code", "refresh_token_not_found"}, {"msg", "gone"}}, 400)});
    setup.open();

    setup.signIn(SessionFixture::kEmail, SessionFixture::kPassword);

    QTRY_COMPARE(
        setup.notice(u"login.error"_s),
        std::optional(u"Signed in, but the API did not accept this session yet. Please try "
                      "again later."_s));
    QCOMPARE(setup.navigator->depth(), 2);
    QVERIFY(!setup.page->isBusy());
}

void TestLoginPage::busyDisablesEveryButton()
{
    LoginSetup setup;
    // Holds the token reply back for 400 ms, so the attempt is still running while the busy state
    // is examined.
    setup.session.auth.setTokenDelay(400);
    setup.open();

    setup.signIn(SessionFixture::kEmail, kWrongPassword);

    // Read straight after the click, so the page must become busy before the click returns.
    QVERIFY(setup.page->isBusy());
    for (QPushButton *button : setup.actionButtons())
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QCOMPARE(setup.button(u"login.submit"_s)->text(), u"Logging in..."_s);
    // The fields stay enabled during an attempt, so the Return key sent below does reach the
    // password field.
    QVERIFY(setup.edit(u"login.email.input"_s)->isEnabled());
    QVERIFY(setup.edit(u"login.password.input"_s)->isEnabled());
    // A second submission while one runs is ignored.
    QTest::keyClick(setup.edit(u"login.password.input"_s), Qt::Key_Return);

    QTRY_COMPARE(setup.notice(u"login.error"_s), std::optional(u"Invalid login credentials"_s));
    for (QPushButton *button : setup.actionButtons())
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QCOMPARE(setup.button(u"login.submit"_s)->text(), u"Login"_s);
    // Counted after the attempt has ended: a single grant shows that the second submission was
    // dropped.
    QCOMPARE(setup.session.auth.counters().passwordGrants, 1);
}

void TestLoginPage::quickLoginWithoutHostFails()
{
    LoginSetup setup;
    setup.open();

    // No handler is registered on the host's channel here, so the call can't succeed and the page
    // falls back to its general message.
    setup.click(u"login.quick.github"_s);

    QTRY_COMPARE(setup.notice(u"login.error"_s),
                 std::optional(u"Login failed. Please try again."_s));
    // Polled separately, since the notice may appear before the quick login is marked as finished.
    QTRY_VERIFY(!setup.page->activeQuickLogin());
    for (QPushButton *button : setup.actionButtons())
        QVERIFY(button->isEnabled());
    QCOMPARE(setup.navigator->depth(), 2);
}

void TestLoginPage::quickLoginCancelledShowsNothing()
{
    LoginSetup setup;
    // Plays the host side of the channel on the host's messenger. The channel name must match the
    // one the app calls.
    MethodChannel host(setup.session.hostMessenger, u"vantle/oauth"_s);
    std::optional<MethodResult> pending;
    // Keeps the result without answering it, so the login stays pending until the test replies and
    // the labels in between can be checked.
    host.setMethodCallHandler(
        [&pending](const MethodCall &, const MethodResult &result) { pending = result; });
    setup.open();

    setup.click(u"login.quick.google"_s);

    QTRY_VERIFY(pending.has_value());
    const auto *google = setup.find<QuickLoginButton>(u"login.quick.google"_s);
    QCOMPARE(google->label(), u"Opening Google..."_s);
    // Only the pressed button changes its label, although all the buttons are disabled.
    QCOMPARE(setup.find<QuickLoginButton>(u"login.quick.apple"_s)->label(),
             u"Continue with Apple"_s);
    for (QPushButton *button : setup.actionButtons())
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));

    // A success without a value is how the host reports that the user cancelled. It must end the
    // login without an error notice.
    pending->success();

    QTRY_VERIFY(!setup.page->activeQuickLogin());
    QVERIFY(!setup.notice(u"login.error"_s));
    QCOMPARE(google->label(), u"Continue with Google"_s);
    for (QPushButton *button : setup.actionButtons())
        QVERIFY(button->isEnabled());
}

void TestLoginPage::quickLoginSignsInAndPops()
{
    LoginSetup setup;
    MethodChannel host(setup.session.hostMessenger, u"vantle/oauth"_s);
    FakeAuthService &auth = setup.session.auth;
    const QString scheme = setup.session.config.stripeReturnScheme;
    // Stands in for the browser and the provider. It takes the PKCE challenge from the sign-in
    // URL, registers code-1 for the account under that challenge and answers with the callback
    // URL. The app then exchanges the code for a session.
    host.setMethodCallHandler([&auth, scheme](const MethodCall &call, const MethodResult &result) {
        const auto *arguments = call.arguments.as<EncodableMap>();
        const EncodableValue *url = arguments ? arguments->find(EncodableValue(u"url"_s)) : nullptr;
        // A missing argument or one of another type gives an empty URL, and so an empty challenge,
        // where dereferencing the pointer would crash the test.
        const QUrl signInUrl(url && url->as<QString>() ? *url->as<QString>() : QString());
        // Registered before the result is sent, since the app may exchange the code as soon as it
        // has the callback.
        auth.registerCode(u"code-1"_s,
                          SessionFixture::kEmail,
                          QUrlQuery(signInUrl).queryItemValue(u"code_challenge"_s));
        result.success(EncodableValue(scheme + u"://login-callback?code=code-1"_s));
    });
    setup.open();

    setup.click(u"login.quick.apple"_s);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.session.controller->user()->email, std::optional(SessionFixture::kEmail));
    // Shows that the session came from the code exchange and not from a password grant.
    QCOMPARE(setup.session.auth.counters().pkceGrants, 1);
}

void TestLoginPage::passwordVisibilityToggles()
{
    LoginSetup setup;
    setup.open();
    QLineEdit *password = setup.edit(u"login.password.input"_s);
    // The toggle is an action inside the field, not a button, so it is triggered directly. Its
    // tooltip names what the next trigger will do: "Show password" while the text is hidden.
    auto *toggle = setup.find<QAction>(u"login.password.visibility"_s);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(toggle->toolTip(), u"Show password"_s);

    toggle->trigger();

    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(toggle->toolTip(), u"Hide password"_s);
}

void TestLoginPage::backButton()
{
    {
        // The enclosing block destroys this harness and its window before the second one is built.
        LoginSetup setup;
        setup.open(true);
        // Shown even with nowhere to go back to; pressing it then does nothing.
        auto *back = setup.find<QToolButton>(u"login.back"_s);
        QVERIFY(back->isVisible());
        QCOMPARE(back->toolTip(), u"Back"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(setup.navigator->depth(), 1);
    }
    LoginSetup setup;
    // Now with the home page below, so the same press takes the depth from 2 to 1.
    setup.open();
    auto *back = setup.find<QToolButton>(u"login.back"_s);
    QVERIFY(back->isVisible());

    QTest::mouseClick(back, Qt::LeftButton);

    QTRY_COMPARE(setup.navigator->depth(), 1);
}

void TestLoginPage::createAccountAndSharingListOpenPages()
{
    LoginSetup setup;
    setup.open();

    setup.click(u"login.register"_s);

    // Home, login and the new page make 3. Opening is read at once, while the return below is
    // polled.
    QCOMPARE(setup.navigator->depth(), 3);
    QVERIFY(qobject_cast<RegisterPage *>(setup.navigator->currentRoute()->widget));
    setup.navigator->pop();
    // The login page must be on top again before the next button is clicked.
    QTRY_COMPARE(setup.navigator->depth(), 2);

    setup.click(u"login.sso-sharing-details"_s);

    QCOMPARE(setup.navigator->depth(), 3);
    QWidget *shown = setup.navigator->currentRoute()->widget;
    QCOMPARE(shown->objectName(), u"login.sso-sharing-page"_s);
    // The sharing page sits inside the route's widget. findChild looks only at descendants, so a
    // cast of the route's own widget would not find it.
    QVERIFY(shown->findChild<AiSharingPage *>());
}

void TestLoginPage::chineseTexts()
{
    LoginSetup setup(AppStrings::chinese());
    setup.open();

    QCOMPARE(
        setup.find<QLabel>(u"login.disclosure"_s)->text(),
        u"第三方登录时，KESTRIN 和 Supabase Auth 接收您授权的账户标识及邮箱、姓名、头像（如有），用于登录。"_s);
    QCOMPARE(setup.find<QuickLoginButton>(u"login.quick.github"_s)->label(), u"使用 GitHub 继续"_s);
    QCOMPARE(setup.button(u"login.sso-sharing-details"_s)->text(), u"《第三方信息共享清单》"_s);
    QCOMPARE(setup.button(u"login.register"_s)->text(), u"创建账户"_s);

    // Changes the language of the open window. The same page must replace its texts at once,
    // without being opened again.
    setup.window.setStrings(AppStrings::english());

    QCOMPARE(setup.button(u"login.sso-sharing-details"_s)->text(),
             u"Third-party data sharing list"_s);
    QCOMPARE(setup.find<QLabel>(u"auth-title"_s)->text(), u"Command access"_s);
}

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
