/*
 * Checks which message AuthFormState shows for each failure and what an attempt leaves behind. One
 * table hands exceptions straight to failureMessage() for three flows, with no session involved.
 * The other tests run whole attempts through StateSetup: they set what should fail, fill in email
 * and password, await the attempt, and then read the state, the signal and the fake services'
 * counters. Failures have to be set up before the attempt starts.
 */
#include "core/api/api_request_exception.h"
#include "core/auth/hosted_auth_exception.h"
#include "core/auth/secure_store.h"
#include "core/format_exception.h"
#include "core/strings/app_strings.h"
#include "features/auth/auth_form_state.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Test columns are stored by meta type, so types that Qt does not know have to be declared before
// they can be used in addColumn() and QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(AuthFormState::Flow)

namespace {

using Flow = AuthFormState::Flow;

const QString kLoginFailed = u"Login failed. Please try again."_s;
const QString kRegistrationFailed = u"Registration failed. Please try again."_s;
const QString kKeyringRefused = u"Could not save your sign-in in the system keyring."_s;

// The exception is stored as the type E deduced here, so pass the concrete type; a reference to a
// base class would be sliced down to the base.
template <typename E> std::exception_ptr failureOf(E failure)
{
    return std::make_exception_ptr(std::move(failure));
}

// A signed-out session and a state over it whose captcha page throws what it is given.
struct StateSetup
{
    StateSetup()
    {
        session.initialize();
        // The captcha callback keeps a pointer to this object, so a StateSetup must stay where it
        // was built and outlive any running attempt.
        state = std::make_unique<AuthFormState>(
            *session.controller, *session.client, [this]() -> QCoro::Task<std::optional<QString>> {
                ++captchaCalls;
                // Thrown inside a coroutine, the failure is kept in the task and comes out where
                // the task is awaited, not where the callback is called.
                if (captchaFailure)
                    std::rethrow_exception(captchaFailure);
                co_return std::optional<QString>(u"tok-1"_s);
            });
    }

    // Makes the configuration route report an enabled captcha, and gives the fake service the same
    // token that the callback yields. Call it before the attempt; otherwise the captcha callback
    // may not be reached at all.
    void askForCaptcha()
    {
        session.service.route(
            "GET",
            AuthFormState::kAuthConfigPath,
            FakeResponse::json({{"captcha", {{"enabled", true}, {"provider", "turnstile"}}}}));
        session.auth.setEmailCheckCaptchaToken(u"tok-1"_s);
    }

    // Only registration is told apart; any other flow, quick login included, runs signIn().
    QCoro::Task<> attempt(Flow flow)
    {
        return flow == Flow::registration ? state->registerAccount() : state->signIn();
    }

    // Declared before the state, which refers to its controller and client: members are destroyed
    // in reverse order, so the state goes first.
    SessionFixture session;
    // Null lets the captcha succeed with a token; anything else is thrown instead.
    std::exception_ptr captchaFailure;
    int captchaCalls = 0;
    std::unique_ptr<AuthFormState> state;
};

} // namespace

class TestAuthFormState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureOrderOfEachFlow_data();
    void failureOrderOfEachFlow();
    void failingCaptchaPageEndsTheAttempt_data();
    void failingCaptchaPageEndsTheAttempt();
    void authenticatedAtMostOnce();
    void keyringRefusalLeavesTheUserSignedOut_data();
    void keyringRefusalLeavesTheUserSignedOut();
};

// Each exception is tried against several flows, because the same failure reads differently in
// each. An empty expected value means that the failure gets no message, which is the case for
// program errors in all three flows.
void TestAuthFormState::failureOrderOfEachFlow_data()
{
    QTest::addColumn<Flow>("flow");
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<std::optional<QString>>("expected");

    // A data row must hold exactly the declared column type, so a plain string has to be wrapped
    // in an optional first.
    const auto text = [](const QString &value) {
        return std::optional<QString>(value);
    };
    const std::exception_ptr noToken = failureOf(AuthFormState::CaptchaVerificationRequired());
    const std::exception_ptr rejected = failureOf(ApiLoginRequiredException());
    const std::exception_ptr hosted = failureOf(HostedAuthException(u"Email not confirmed"_s, 400));
    // Message and reason differ on purpose, to show which of them is used: sign-in shows "Request
    // failed", registration shows "Taken."
    const std::exception_ptr reasoned = failureOf(ApiRequestException(
        u"Request failed"_s, 409, Json{{"error", "email_taken"}, {"reason", "Taken."}}));
    // The error code asks for a captcha. Registration turns it into its own captcha text, while
    // sign-in shows just the message.
    const std::exception_ptr captchaAnswer = failureOf(
        ApiRequestException(u"Request failed"_s, 400, Json{{"error", "captcha_token_required"}}));
    const std::exception_ptr format = failureOf(FormatException(u"Invalid"_s));
    // A std::logic_error stands for a bug and not for something a user can act on.
    const std::exception_ptr program = failureOf(std::logic_error("broken invariant"));
    // The store's own wording must not reach the form; all flows show the fixed keyring text.
    const std::exception_ptr keyring =
        failureOf(SecureStoreException(u"Cannot create an item in a locked collection"_s));
    const QString rejectedText =
        u"Signed in, but the API did not accept this session yet. Please try again later."_s;

    // Sign-in has texts of its own for a missing token and for a session that the API rejected.
    QTest::newRow("sign-in, no captcha token")
        << Flow::signIn << noToken
        << text(u"Captcha verification is required before login can continue."_s);
    QTest::newRow("sign-in, session rejected") << Flow::signIn << rejected << text(rejectedText);
    QTest::newRow("sign-in, hosted refusal")
        << Flow::signIn << hosted << text(u"Email not confirmed"_s);
    QTest::newRow("sign-in, api failure with a reason")
        << Flow::signIn << reasoned << text(u"Request failed"_s);
    QTest::newRow("sign-in, api answer asking for a captcha")
        << Flow::signIn << captchaAnswer << text(u"Request failed"_s);
    QTest::newRow("sign-in, other failure") << Flow::signIn << format << text(kLoginFailed);
    QTest::newRow("sign-in, program error") << Flow::signIn << program << std::optional<QString>();
    QTest::newRow("sign-in, keyring refused") << Flow::signIn << keyring << text(kKeyringRefused);

    // Quick login has neither of those: a missing token gives the general text and a rejected
    // session the exception's own "Login required".
    QTest::newRow("quick login, no captcha token")
        << Flow::quickLogin << noToken << text(kLoginFailed);
    QTest::newRow("quick login, session rejected")
        << Flow::quickLogin << rejected << text(u"Login required"_s);
    QTest::newRow("quick login, hosted refusal")
        << Flow::quickLogin << hosted << text(u"Email not confirmed"_s);
    QTest::newRow("quick login, other failure") << Flow::quickLogin << format << text(kLoginFailed);
    QTest::newRow("quick login, program error")
        << Flow::quickLogin << program << std::optional<QString>();
    QTest::newRow("quick login, keyring refused")
        << Flow::quickLogin << keyring << text(kKeyringRefused);

    QTest::newRow("registration, no captcha token")
        << Flow::registration << noToken << text(kRegistrationFailed);
    QTest::newRow("registration, session rejected")
        << Flow::registration << rejected << text(u"Login required"_s);
    // The hosted service's wording is hidden here, although both login flows show it for the same
    // exception.
    QTest::newRow("registration, hosted refusal")
        << Flow::registration << hosted << text(kRegistrationFailed);
    QTest::newRow("registration, api failure with a reason")
        << Flow::registration << reasoned << text(u"Taken."_s);
    QTest::newRow("registration, api answer asking for a captcha")
        << Flow::registration << captchaAnswer
        << text(u"Captcha verification is required before registration can continue."_s);
    QTest::newRow("registration, other failure")
        << Flow::registration << format << text(kRegistrationFailed);
    QTest::newRow("registration, program error")
        << Flow::registration << program << std::optional<QString>();
    QTest::newRow("registration, keyring refused")
        << Flow::registration << keyring << text(kKeyringRefused);
}

void TestAuthFormState::failureOrderOfEachFlow()
{
    QFETCH(Flow, flow);
    QFETCH(std::exception_ptr, failure);
    QFETCH(std::optional<QString>, expected);

    QCOMPARE(AuthFormState::failureMessage(flow, AppStrings::english(), failure), expected);
}

void TestAuthFormState::failingCaptchaPageEndsTheAttempt_data()
{
    QTest::addColumn<Flow>("flow");
    QTest::addColumn<bool>("programError");
    QTest::addColumn<QString>("error");

    QTest::newRow("sign-in, failure of the kind") << Flow::signIn << false << kLoginFailed;
    // The empty string stands for no message at all.
    QTest::newRow("sign-in, program error") << Flow::signIn << true << QString();
    QTest::newRow("registration, failure of the kind")
        << Flow::registration << false << kRegistrationFailed;
    QTest::newRow("registration, program error") << Flow::registration << true << QString();
}

// Either way nothing is sent after the captcha and the form is usable again; only a program
// error passes on, and it leaves no message.
void TestAuthFormState::failingCaptchaPageEndsTheAttempt()
{
    QFETCH(Flow, flow);
    QFETCH(bool, programError);
    QFETCH(QString, error);
    StateSetup setup;
    setup.askForCaptcha();
    // The two kinds part ways: a FormatException is caught and becomes a message, while a
    // std::logic_error has to reach the caller.
    setup.captchaFailure = programError ? failureOf(std::logic_error("captcha page broke"))
                                        : failureOf(FormatException(u"Bad callback"_s));
    setup.state->setEmail(SessionFixture::kEmail);
    setup.state->setPassword(SessionFixture::kPassword);

    bool passedOn = false;
    try {
        // Awaiting the attempt rethrows what escaped from it. Only std::logic_error is caught
        // below, so any other exception would end the test as a failure.
        awaitTask(setup.attempt(flow));
    } catch (const std::logic_error &) {
        passedOn = true;
    }

    QCOMPARE(passedOn, programError);
    QCOMPARE(setup.captchaCalls, 1);
    // This must hold after a passed-on exception too; a busy flag left set would keep the form
    // locked.
    QVERIFY(!setup.state->isBusy());
    QVERIFY(setup.state->actionsEnabled());
    // No message is turned into an empty string, to match the rows that expect none.
    QCOMPARE(setup.state->errorMessage().value_or(QString()), error);
    // Both counters are checked whatever the flow, as one body serves sign-in and registration.
    QCOMPARE(setup.session.auth.counters().passwordGrants, 0);
    QCOMPARE(setup.session.auth.counters().signUps, 0);
}

void TestAuthFormState::authenticatedAtMostOnce()
{
    StateSetup setup;
    QSignalSpy authenticated(setup.state.get(), &AuthFormState::authenticated);
    setup.state->setEmail(SessionFixture::kEmail);
    setup.state->setPassword(SessionFixture::kPassword);

    awaitTask(setup.state->signIn());
    QCOMPARE(authenticated.count(), 1);
    // A page that stayed (it was the first route) may sign in again: it is not popped twice.
    awaitTask(setup.state->signIn());

    // Both attempts really reached the service, so the single signal comes from the state holding
    // back the second one and not from a skipped sign-in.
    QCOMPARE(setup.session.auth.counters().passwordGrants, 2);
    QCOMPARE(authenticated.count(), 1);
    QVERIFY(!setup.state->errorMessage());
}

void TestAuthFormState::keyringRefusalLeavesTheUserSignedOut_data()
{
    QTest::addColumn<Flow>("flow");

    QTest::newRow("sign-in") << Flow::signIn;
    QTest::newRow("registration") << Flow::registration;
}

// The service accepted the password, but the session could not be kept: the form says so
// instead of asking for the password again, and nothing stays signed in.
void TestAuthFormState::keyringRefusalLeavesTheUserSignedOut()
{
    QFETCH(Flow, flow);
    StateSetup setup;
    // Set after StateSetup has initialised the session, so it is the saving during the attempt
    // that fails.
    setup.session.secureStore.setWritesFail(true);
    QSignalSpy authenticated(setup.state.get(), &AuthFormState::authenticated);
    // The usual address already has an account in the fixture, so registration needs a new one to
    // get as far as saving the session.
    const QString email =
        flow == Flow::registration ? u"grace@example.com"_s : SessionFixture::kEmail;
    setup.state->setEmail(email);
    setup.state->setPassword(SessionFixture::kPassword);

    awaitTask(setup.attempt(flow));

    QCOMPARE(setup.state->errorMessage(), std::optional<QString>(kKeyringRefused));
    QVERIFY(!setup.state->isBusy());
    QCOMPARE(authenticated.count(), 0);
    // Neither a user nor a token may remain, or the app would act as signed in while the form
    // shows an error.
    QVERIFY(!setup.session.controller->user());
    QVERIFY(setup.session.controller->accessToken().isEmpty());
    // The last entry in the store's log is a refused operation, which ties the message to the
    // store and not to the service.
    QVERIFY(setup.session.secureStore.log().last().endsWith(u" failed"_s));
    // The same failure in another language and with other exception details: the text comes from
    // the string table, not from the exception.
    QCOMPARE(AuthFormState::failureMessage(
                 flow,
                 AppStrings::chinese(),
                 failureOf(SecureStoreException(u"The collection is locked."_s))),
             std::optional<QString>(u"无法将登录信息保存到系统钥匙环。"_s));
}

QTEST_MAIN(TestAuthFormState)
#include "tst_auth_form_state.moc"
