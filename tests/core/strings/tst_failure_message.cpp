/*
 * Checks how a caught failure becomes a text for the user. failureMessage takes an exception_ptr,
 * the strings of a language, a fallback and options, and returns a text, or an empty optional for
 * failures such as a std::logic_error. The main table gives each row its options as a bit mask,
 * which the test unpacks into FailureMessageOptions. The other tests cover the Chinese wording,
 * the captcha answer read from the JSON body, and which failures count as connection failures.
 */
#include "core/api/api_request_exception.h"
#include "core/auth/hosted_auth_exception.h"
#include "core/format_exception.h"
#include "core/strings/app_strings.h"
#include "core/strings/failure_message.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Holding an exception_ptr lets a single table column carry exceptions of unrelated classes, and
// even a thrown int.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Worded unlike the messages of the exceptions below, so a row that expects it shows that the
// exception's own text was dropped.
const QString kFallback = u"Something failed."_s;
const QString kCaptcha = u"Solve the captcha first."_s;
// Repeats the English wording of the app's strings, so the two have to be changed together.
const QString kRejected =
    u"Signed in, but the API did not accept this session yet. Please try again later."_s;

// Each rule is one bit, so a row can join them: explain | readAnswer is 3. hideHosted runs
// opposite to the option it drives, so none leaves hosted messages shown.
enum Rule { none = 0, explain = 1, readAnswer = 2, hideHosted = 4 };

// make_exception_ptr stores the static type of its argument. Pass the concrete exception class
// here, since a reference to a base class would be sliced and end up in the wrong row.
template <typename E> std::exception_ptr failureOf(E failure)
{
    return std::make_exception_ptr(std::move(failure));
}

// The status is fixed at 400, so rows built with this differ only in message and answer.
std::exception_ptr apiFailure(const QString &message, const Json &answer)
{
    return failureOf(ApiRequestException(message, 400, answer));
}

} // namespace

class TestFailureMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageByKind_data();
    void messageByKind();
    void rejectedSessionInChinese();
    void captchaAnswer_data();
    void captchaAnswer();
    void connectionFailures_data();
    void connectionFailures();
};

void TestFailureMessage::messageByKind_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<int>("rules");
    QTest::addColumn<std::optional<QString>>("expected");

    // A streamed value must have exactly the type of its column, hence this wrapping of strings
    // and the int() around the rules.
    const auto text = [](const QString &value) {
        return std::optional<QString>(value);
    };
    const Json reason{{"error", "email_taken"}, {"reason", "Taken."}};

    QTest::newRow("api failure") << failureOf(ApiRequestException(u"Request failed"_s, 500))
                                 << int(none) << text(u"Request failed"_s);
    // Empty arguments still give a text, and the explain rule, which is about rejected sessions,
    // does not alter it.
    QTest::newRow("billing required") << failureOf(ApiBillingRequiredException({}, {}))
                                      << int(explain) << text(u"Billing required"_s);
    QTest::newRow("login required, as it comes")
        << failureOf(ApiLoginRequiredException()) << int(none) << text(u"Login required"_s);
    // The default "Login required" is not repeated after the explanation. A different message is
    // appended after a space, as the next row shows.
    QTest::newRow("login required, explained")
        << failureOf(ApiLoginRequiredException()) << int(explain) << text(kRejected);
    QTest::newRow("login required, explained with its own message")
        << failureOf(ApiLoginRequiredException(u"Token expired"_s)) << int(explain)
        << text(kRejected + u" Token expired"_s);
    // Explaining outranks reading the answer: the reason "Taken." is present but not shown.
    // Without explain, the next row gets it.
    QTest::newRow("login required, explained before its answer")
        << failureOf(ApiLoginRequiredException(u"Login required"_s, reason))
        << int(explain | readAnswer) << text(kRejected);
    QTest::newRow("login required, its answer read")
        << failureOf(ApiLoginRequiredException(u"Login required"_s, reason)) << int(readAnswer)
        << text(u"Taken."_s);
    QTest::newRow("reason, read") << apiFailure(u"Request failed"_s, reason) << int(readAnswer)
                                  << text(u"Taken."_s);
    QTest::newRow("reason, not read")
        << apiFailure(u"Request failed"_s, reason) << int(none) << text(u"Request failed"_s);
    // When the reason is empty, is not text, or the answer is no map, the exception's own message
    // is used, not the fallback.
    QTest::newRow("empty reason") << apiFailure(u"Request failed"_s, {{"reason", ""}})
                                  << int(readAnswer) << text(u"Request failed"_s);
    QTest::newRow("reason not text") << apiFailure(u"Request failed"_s, {{"reason", 3}})
                                     << int(readAnswer) << text(u"Request failed"_s);
    QTest::newRow("answer not a map") << apiFailure(u"Request failed"_s, Json::array({"reason"}))
                                      << int(readAnswer) << text(u"Request failed"_s);
    QTest::newRow("hosted refusal, shown")
        << failureOf(HostedAuthException(u"Invalid login credentials"_s, 400)) << int(none)
        << text(u"Invalid login credentials"_s);
    // Hiding replaces the hosted message with the fallback. The row after this shows that the same
    // rule leaves API failures alone.
    QTest::newRow("hosted refusal, hidden")
        << failureOf(HostedAuthException(u"Invalid login credentials"_s, 400)) << int(hideHosted)
        << text(kFallback);
    QTest::newRow("hidden hosted refusals leave api failures")
        << failureOf(ApiRequestException(u"Request failed"_s, 500)) << int(hideHosted)
        << text(u"Request failed"_s);
    QTest::newRow("format failure") << failureOf(FormatException(u"Invalid consent state"_s))
                                    << int(explain | readAnswer) << text(kFallback);
    QTest::newRow("other failure of the kind")
        << failureOf(AppException(u"web_auth_failed"_s)) << int(none) << text(kFallback);
    // An empty optional instead of the fallback lets the caller tell a program error from a
    // failure meant for the user.
    QTest::newRow("program error")
        << failureOf(std::logic_error("broken invariant")) << int(none) << std::optional<QString>();
    // An int does not derive from std::exception, so a handler for that class alone would let it
    // through.
    QTest::newRow("not an exception class")
        << std::make_exception_ptr(42) << int(none) << std::optional<QString>();
    // A null pointer has to be recognised first, because passing it to std::rethrow_exception is
    // undefined behaviour.
    QTest::newRow("no failure") << std::exception_ptr() << int(none) << std::optional<QString>();
}

void TestFailureMessage::messageByKind()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(int, rules);
    QFETCH(std::optional<QString>, expected);

    // The captcha text is set for each row, yet none of the answers in this table asks for a
    // captcha, so it must not turn up. Designated initializers have to follow the order of the
    // members.
    const FailureMessageOptions options{.explainRejectedSession = (rules & explain) != 0,
                                        .readAnswer = (rules & readAnswer) != 0,
                                        .captchaRequired = kCaptcha,
                                        .showHostedAuthMessage = (rules & hideHosted) == 0};
    QCOMPARE(failureMessage(failure, AppStrings::english(), kFallback, options), expected);
}

void TestFailureMessage::rejectedSessionInChinese()
{
    const FailureMessageOptions options{.explainRejectedSession = true};
    QCOMPARE(failureMessage(
                 failureOf(ApiLoginRequiredException()), AppStrings::chinese(), kFallback, options),
             std::optional(u"已登录，但 API 暂未接受当前会话，请稍后再试。"_s));
    // An empty detail adds nothing, not even the separating space.
    QCOMPARE(rejectedSessionMessage(AppStrings::english(), QString()), kRejected);
}

void TestFailureMessage::captchaAnswer_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<bool>("asks");

    QTest::newRow("captcha code") << Json{{"error", "captcha_token_required"}} << true;
    QTest::newRow("captcha code beside a reason")
        << Json{{"error", "captcha_token_required"}, {"reason", "ignored"}} << true;
    QTest::newRow("other code") << Json{{"error", "captcha_failed"}} << false;
    // The code is compared exactly, upper and lower case included.
    QTest::newRow("code in another case") << Json{{"error", "CAPTCHA_TOKEN_REQUIRED"}} << false;
    QTest::newRow("code not text")
        << Json{{"error", Json::array({"captcha_token_required"})}} << false;
    // The code counts only as the value of "error" in a map, not as a bare string.
    QTest::newRow("code as the whole answer") << Json("captcha_token_required") << false;
}

// The captcha answer outranks its reason, and is only read where answers are.
void TestFailureMessage::captchaAnswer()
{
    QFETCH(Json, answer);
    QFETCH(bool, asks);

    QCOMPARE(asksForCaptcha(answer), asks);
    const ApiRequestException failure(u"Request failed"_s, 400, answer);
    const FailureMessageOptions read{.readAnswer = true, .captchaRequired = kCaptcha};
    // The rows that do not ask carry no reason either, so the exception's own message remains.
    QCOMPARE(apiFailureMessage(failure, AppStrings::english(), read),
             asks ? kCaptcha : u"Request failed"_s);
    // Default options do not read the answer, so even a captcha code leaves the message as it is.
    QCOMPARE(apiFailureMessage(failure, AppStrings::english()), u"Request failed"_s);
}

void TestFailureMessage::connectionFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("connection");
    QTest::newRow("refused") << int(HttpFailureKind::connectionError) << 0 << true;
    QTest::newRow("connect time-out") << int(HttpFailureKind::connectionTimeout) << 0 << true;
    // A receive time-out happens after the connection was made, so it is not counted as a
    // connection failure.
    QTest::newRow("receive time-out") << int(HttpFailureKind::receiveTimeout) << 0 << false;
    QTest::newRow("an answer") << int(HttpFailureKind::badResponse) << 503 << false;
}

void TestFailureMessage::connectionFailures()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(bool, connection);
    const HttpException cause(HttpFailureKind(kind), "GET", QUrl(), u"Connection refused"_s);
    // A status of 0 in the table means no status at all. The kind of failure travels in the cause,
    // the last argument.
    const ApiRequestException failure(u"Connection refused"_s,
                                      status ? std::optional(status) : std::nullopt,
                                      std::nullopt,
                                      {},
                                      cause);
    QCOMPARE(isConnectionFailure(failure), connection);
    // An exception made from a message alone has no cause to judge by, so the result is false.
    QVERIFY(!isConnectionFailure(ApiRequestException(u"request_scope_changed"_s)));
}

QTEST_MAIN(TestFailureMessage)
#include "tst_failure_message.moc"
