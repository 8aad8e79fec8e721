/*
 * Drives the registration page through its widgets against a fake service, and checks the plain
 * functions that derive its metadata and error texts. A page test builds a fresh RegisterSetup,
 * tells the fake how to answer, opens the page and acts on it. Replies arrive asynchronously, so
 * the submitting tests wait for a visible outcome first: a popped route, a notice or the end of
 * the submitting state. After that they read the recorded requests, whose number and bodies show
 * which steps the page took: e-mail check, captcha, repeated check, sign-up.
 */
#include "auth_page_harness.h"

#include "core/api/api_request_exception.h"
#include "features/auth/auth_chrome.h"
#include "features/auth/auth_form_state.h"
#include "features/auth/auth_text_field.h"
#include "features/auth/register_page.h"

#include "support/json_compare.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Json)

namespace {

// The fake has no account for this address at the start, so it passes the e-mail check unless a
// test adds one.
const QString kNewEmail = u"new.user@example.com"_s;
// Fourteen characters, above the minimum of eight that fieldsValidateOnSubmit expects, so the
// password never stops a submission made with it.
const QString kNewPassword = u"fresh-password"_s;

struct RegisterSetup : AuthPageHarness
{
    using AuthPageHarness::AuthPageHarness;

    // By default the page lies on top of another route: the navigator has depth 2 while it is open
    // and 1 once it has popped itself. As the first route it has nothing to go back to.
    RegisterPage *open(bool asFirstRoute = false)
    {
        page = new RegisterPage(*session.controller, *session.client, captchaProvider());
        show(page, asFirstRoute);
        return page;
    }

    void fill(const QString &email, const QString &password, const QString &confirmation)
    {
        type(u"register.email.input"_s, email);
        type(u"register.password.input"_s, password);
        type(u"register.confirm.input"_s, confirmation);
    }

    // Uses one password for both fields, so the confirmation matches and the outcome depends on
    // the e-mail, the captcha and the fake's answers.
    void registerAs(const QString &email, const QString &password = kNewPassword)
    {
        fill(email, password, password);
        click(u"register.submit"_s);
    }

    // The requests come in the order they were sent, so index 0 is the first check of the first
    // attempt and a repeat with a token follows it.
    QList<RecordedRequest> emailChecks() const
    {
        return session.service.requests("POST", AuthFormState::kCheckEmailPath);
    }
    QList<RecordedRequest> signUps() const
    {
        return session.service.requests("POST", "/auth/v1/signup");
    }

    // A successful sign-up pops the page. QPointer turns null if the page is deleted then, where a
    // raw pointer would dangle.
    QPointer<RegisterPage> page;
};

} // namespace

class TestRegisterPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metadataFromEmail_data();
    void metadataFromEmail();
    void errorMessageOfApiFailures_data();
    void errorMessageOfApiFailures();
    void fieldsValidateOnSubmit_data();
    void fieldsValidateOnSubmit();
    void takenEmailShowsTheReason();
    void signUpWithSessionSendsMetadataAndPops();
    void captchaOnDemandIsSentWithCheckAndSignUp();
    void noCaptchaTokenSendsNoSignUp();
    void keptTokenIsReusedOnTheNextAttempt();
    void refusedSignUpShowsTheGenericMessage();
    void noSessionShowsTheVerifyNotice();
    void submittingDisablesTheButton();
    void backButtonOnlyWhenItCanGoBack();
};

void TestRegisterPage::metadataFromEmail_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");

    // A separator becomes a space in the name and a dash in the slug. The slug is also
    // lower-cased, the name keeps its case.
    QTest::newRow("separators") << u"John.Doe_92@example.com"_s << u"John Doe 92"_s
                                << u"john-doe-92"_s;
    QTest::newRow("runs") << u"a..b--c@example.com"_s << u"a b c"_s << u"a-b-c"_s;
    // Nothing is left once the separators are gone, so fixed texts stand in and neither field is
    // sent empty.
    QTest::newRow("only separators")
        << u".-._@example.com"_s << u"Personal workspace"_s << u"personal"_s;
    // The name keeps accented letters, but in the slug a run of characters outside a-z and 0-9
    // becomes one dash. Here "é." and "úñ" are such runs, which gives jos-n-ez.
    QTest::newRow("accented") << u"José.Núñez@example.com"_s << u"José Núñez"_s << u"jos-n-ez"_s;
    // The text is cut at the first @, not the last.
    QTest::newRow("two @") << u"first@second@example.com"_s << u"first"_s << u"first"_s;
    QTest::newRow("no @, spaces around")
        << u"  Plain Name  "_s << u"Plain Name"_s << u"plain-name"_s;
    QTest::newRow("inner white space") << u"a \t b@x"_s << u"a b"_s << u"a-b"_s;
}

void TestRegisterPage::metadataFromEmail()
{
    QFETCH(QString, email);
    QFETCH(QString, name);
    QFETCH(QString, slug);

    QCOMPARE(derivedNameFromEmail(email), name);
    QCOMPARE(generatedPersonalSlug(email), slug);
    // The metadata must carry the very values the two functions above return, so a change to
    // either one shows up here too.
    QCOMPARE_JSON(personalRegistrationMetadata(email),
                  Json({{"account_type", "personal"},
                        {"pending_org_name", name.toStdString()},
                        {"pending_org_slug", slug.toStdString()}}));
}

void TestRegisterPage::errorMessageOfApiFailures_data()
{
    QTest::addColumn<std::optional<Json>>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no body") << std::optional<Json>() << u"Request failed"_s;
    QTest::newRow("text body") << std::optional<Json>(Json("oops")) << u"Request failed"_s;
    // The error code is looked at before the reason: this body has both, and the reason must not
    // be shown.
    QTest::newRow("captcha")
        << std::optional<Json>(Json{{"error", "captcha_token_required"}, {"reason", "ignored"}})
        << u"Captcha verification is required before registration can continue."_s;
    QTest::newRow("reason") << std::optional<Json>(
                                   Json{{"error", "email_taken"}, {"reason", "Taken."}})
                            << u"Taken."_s;
    QTest::newRow("empty reason") << std::optional<Json>(Json{{"reason", ""}})
                                  << u"Request failed"_s;
    QTest::newRow("reason not text")
        << std::optional<Json>(Json{{"reason", 3}}) << u"Request failed"_s;
}

void TestRegisterPage::errorMessageOfApiFailures()
{
    QFETCH(std::optional<Json>, body);
    QFETCH(QString, expected);

    // The message given to the exception is the fallback. It is expected whenever the body has no
    // known error code and no reason that is non-empty text.
    const ApiRequestException failure(u"Request failed"_s, 400, body);
    QCOMPARE(AuthFormState::registrationErrorMessage(AppStrings::english(), failure), expected);
}

void TestRegisterPage::fieldsValidateOnSubmit_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("all wrong") << u"nobody"_s << u"short"_s << u"other"_s
                               << QStringList{u"Enter a valid email."_s,
                                              u"Enter at least 8 characters."_s,
                                              u"Passwords must match."_s};
    // The confirmation is compared untrimmed, so one extra space is a mismatch. The empty strings
    // stand for fields without an error.
    QTest::newRow("trailing space in confirmation")
        << kNewEmail << kNewPassword << kNewPassword + u" "_s
        << QStringList{QString(), QString(), u"Passwords must match."_s};
}

void TestRegisterPage::fieldsValidateOnSubmit()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QStringList, errors);
    RegisterSetup setup;
    setup.open();

    setup.fill(email, password, confirmation);
    setup.click(u"register.submit"_s);

    QStringList shown;
    // The field order matches the order of the errors column, and a field without an error adds an
    // empty string so that positions stay aligned.
    for (const QString &name : {u"register.email"_s, u"register.password"_s, u"register.confirm"_s})
        shown << setup.find<AuthTextField>(name)->errorMessage().value_or(QString());
    QCOMPARE(shown, errors);
    // A request sent by mistake would arrive later, so the count is read after a short wait. It
    // covers every path, the e-mail check included.
    QTest::qWait(50);
    QCOMPARE(setup.session.service.requests().size(), 0);
}

void TestRegisterPage::takenEmailShowsTheReason()
{
    RegisterSetup setup;
    setup.open();

    // The account is stored under the fixture's own spelling, so the upper-case form shows that an
    // address counts as taken whatever its case.
    setup.registerAs(SessionFixture::kEmail.toUpper());

    QTRY_COMPARE(setup.notice(u"register.error"_s),
                 std::optional(u"This email is already registered."_s));
    // A taken address ends the attempt after the check: no sign-up follows and the page accepts
    // input again.
    QCOMPARE(setup.signUps().size(), 0);
    QVERIFY(!setup.page->isSubmitting());
}

void TestRegisterPage::signUpWithSessionSendsMetadataAndPops()
{
    RegisterSetup setup;
    setup.open();

    // The outer spaces must be gone from both requests, while the capitals stay in the e-mail and
    // in the derived name.
    setup.registerAs(u"  John.Doe_92@example.com "_s);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE_JSON(setup.emailChecks().value(0).json(),
                  Json({{"email", "John.Doe_92@example.com"}}));
    // value(0) yields a default request when none was recorded, where at(0) would be an
    // out-of-range access.
    const Json signUp = setup.signUps().value(0).json();
    QCOMPARE(QString::fromStdString(signUp.value("email", "")), u"John.Doe_92@example.com"_s);
    QCOMPARE_JSON(signUp["data"],
                  Json({{"account_type", "personal"},
                        {"pending_org_name", "John Doe 92"},
                        {"pending_org_slug", "john-doe-92"}}));
    // Without a captcha the whole section is left out, not sent with an empty token.
    QVERIFY(!signUp.contains("gotrue_meta_security"));
    QVERIFY(setup.session.controller->user());
    QCOMPARE(setup.session.service.requests("GET", "/api/auth/profile").size(), 1);
    QCOMPARE(setup.captchaCalls, 0);
}

void TestRegisterPage::captchaOnDemandIsSentWithCheckAndSignUp()
{
    RegisterSetup setup;
    setup.session.auth.setEmailCheckCaptchaToken(u"tok-1"_s);
    setup.session.auth.setRequiredCaptchaToken(u"tok-1"_s);
    // The fake accepts only the bare token, so the page has to trim what the provider returns
    // before it sends it.
    setup.captchaTokens = {u" tok-1 "_s};
    setup.open();

    setup.registerAs(kNewEmail);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.captchaCalls, 1);
    const auto checks = setup.emailChecks();
    // The first check is refused for want of a token, the page asks the provider once and repeats
    // the check with the token. The sign-up then carries the same token without a second prompt.
    QCOMPARE(checks.size(), 2);
    QCOMPARE_JSON(checks.at(0).json(), Json({{"email", kNewEmail.toStdString()}}));
    QCOMPARE_JSON(checks.at(1).json(),
                  Json({{"email", kNewEmail.toStdString()}, {"captchaToken", "tok-1"}}));
    QCOMPARE_JSON(setup.signUps().value(0).json()["gotrue_meta_security"],
                  Json({{"captcha_token", "tok-1"}}));
}

void TestRegisterPage::noCaptchaTokenSendsNoSignUp()
{
    RegisterSetup setup;
    setup.session.auth.setEmailCheckCaptchaToken(u"tok-1"_s);
    // No token has been queued, so the provider has none to give when the check asks for one.
    setup.open();

    setup.registerAs(kNewEmail);

    QTRY_COMPARE(
        setup.notice(u"register.error"_s),
        std::optional(u"Captcha verification is required before registration can continue."_s));
    QCOMPARE(setup.captchaCalls, 1);
    // Without a token the check is not repeated, and the button is enabled again so that the user
    // can retry.
    QCOMPARE(setup.emailChecks().size(), 1);
    QCOMPARE(setup.signUps().size(), 0);
    QVERIFY(setup.button(u"register.submit"_s)->isEnabled());
}

void TestRegisterPage::keptTokenIsReusedOnTheNextAttempt()
{
    RegisterSetup setup;
    setup.session.auth.setEmailCheckCaptchaToken(u"tok-1"_s);
    // One token only: a second prompt would find none, so the next attempt can succeed only with
    // the token the page has kept.
    setup.captchaTokens = {u"tok-1"_s};
    setup.open();
    // The first attempt passes the check with a token, then the e-mail is taken meanwhile.
    setup.session.auth.addAccount(kNewEmail, u"someone-else"_s);
    setup.registerAs(kNewEmail);
    QTRY_COMPARE(setup.notice(u"register.error"_s),
                 std::optional(u"This email is already registered."_s));
    // Both checks belong to the first attempt, one without and one with the token. The second gets
    // past the captcha and is then refused because of the address.
    QCOMPARE(setup.emailChecks().size(), 2);

    setup.registerAs(u"other@example.com"_s);

    QTRY_COMPARE(setup.navigator->depth(), 1);
    QCOMPARE(setup.captchaCalls, 1);
    const auto checks = setup.emailChecks();
    // The second attempt adds a single check, which carries the kept token from the start. A check
    // without it would have made four.
    QCOMPARE(checks.size(), 3);
    QCOMPARE_JSON(checks.at(2).json(),
                  Json({{"email", "other@example.com"}, {"captchaToken", "tok-1"}}));
}

void TestRegisterPage::refusedSignUpShowsTheGenericMessage()
{
    RegisterSetup setup;
    // The hosted service wants a captcha the e-mail check never asked for.
    setup.session.auth.setRequiredCaptchaToken(u"tok-1"_s);
    setup.open();

    setup.registerAs(kNewEmail);

    QTRY_COMPARE(setup.notice(u"register.error"_s),
                 std::optional(u"Registration failed. Please try again."_s));
    // The refusal comes from the sign-up itself. The page neither prompts for a captcha nor tries
    // again, and it stays open.
    QCOMPARE(setup.signUps().size(), 1);
    QCOMPARE(setup.captchaCalls, 0);
    QCOMPARE(setup.navigator->depth(), 2);
}

void TestRegisterPage::noSessionShowsTheVerifyNotice()
{
    RegisterSetup setup;
    // The sign-up now succeeds without opening a session, which is what leads the page to its
    // verification state.
    setup.session.auth.setConfirmationRequired(true);
    setup.open();

    setup.registerAs(kNewEmail);

    QTRY_VERIFY(setup.page->isVerificationPending());
    QCOMPARE(setup.notice(u"register.verify-notice"_s),
             std::optional(u"Check your email to verify your account."_s));
    const auto *chrome = setup.find<AuthChrome>(u"auth-chrome"_s);
    QCOMPARE(chrome->title(), u"Verify email"_s);
    QCOMPARE(chrome->subtitle(), u"One final signal check before your workspace comes online."_s);
    // The notice replaces the form, so the input can no longer be found.
    QVERIFY(!setup.edit(u"register.email.input"_s));
    QCOMPARE(setup.navigator->depth(), 2);
    QVERIFY(!setup.session.controller->user());
    // The profile is loaded only once there is a session, so no such request may appear here.
    QCOMPARE(setup.session.service.requests("GET", "/api/auth/profile").size(), 0);
}

void TestRegisterPage::submittingDisablesTheButton()
{
    RegisterSetup setup;
    // Keeps the check unanswered for 400 ms, long enough to look at the submitting state right
    // after the click.
    setup.session.auth.setEmailCheckDelay(400);
    setup.open();

    // A taken address keeps the page open after the reply. A successful sign-up would pop it while
    // the button is still being inspected.
    setup.registerAs(SessionFixture::kEmail);

    QVERIFY(setup.page->isSubmitting());
    QPushButton *submit = setup.button(u"register.submit"_s);
    QVERIFY(!submit->isEnabled());
    QCOMPARE(submit->text(), u"Creating account..."_s);

    QTRY_VERIFY(!setup.page->isSubmitting());
    QVERIFY(submit->isEnabled());
    QCOMPARE(submit->text(), u"Create account"_s);
    QCOMPARE(setup.emailChecks().size(), 1);
}

void TestRegisterPage::backButtonOnlyWhenItCanGoBack()
{
    for (const bool asFirstRoute : {true, false}) {
        // Built anew in each round, so the second page does not land on the first one's route
        // stack.
        RegisterSetup setup;
        setup.open(asFirstRoute);
        const auto *chrome = setup.find<AuthChrome>(u"auth-chrome"_s);
        QCOMPARE(chrome->backButton()->isVisible(), !asFirstRoute);
    }
}

QTEST_MAIN(TestRegisterPage)
#include "tst_register_page.moc"
