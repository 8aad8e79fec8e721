/*
 * Checks how a call made on one MethodChannel ends when its handler sits on a channel of the same
 * name at the other end of two linked messengers. The fixture builds and links a fresh pair before
 * a test runs, and a test puts a handler on one side and calls from the other. invoke() waits for
 * the reply and turns a returned value or one of two exceptions into an Outcome, so that a test
 * can ask which of the three it got. Channels are locals of the test and are therefore gone before
 * cleanup() drops the messengers.
 */
#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "support/await_task.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

#include <memory>
#include <variant>

namespace {

// What the caller of invokeMethod observed.
struct Success
{
    EncodableValue value;
};
struct Failure
{
    QString code;
    QString message;
    EncodableValue details;
};
struct Missing
{
    QString method;
};
using Outcome = std::variant<Success, Failure, Missing>;

// Waits until the call has ended and folds the three ways it can end into one variant. An
// exception of another type is not caught here, so it leaves the helper and fails the test instead
// of passing as an outcome.
Outcome invoke(const MethodChannel &channel, const QString &method, EncodableValue arguments = {})
{
    try {
        return Success{awaitTask(channel.invokeMethod(method, std::move(arguments)))};
    } catch (const PlatformChannelException &error) {
        return Failure{error.code(), error.errorMessage(), error.details()};
    } catch (const MissingHandlerException &error) {
        return Missing{error.method()};
    }
}

} // namespace

class TestMethodChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    // Qt Test runs a slot with the _data suffix first, then calls the slot of the same name once
    // for each row. init() and cleanup() also run around each row, so no handler is left over from
    // the row before.
    void outcomesAreToldApart_data();
    void outcomesAreToldApart();
    void handlerSeesMethodAndArguments();
    void deliveryIsAsynchronous();
    void answersLater();
    void worksInBothDirections();
    void peerGoneMeansMissing();
    void channelGoneMeansMissing();
    void secondAnswerIsIgnored();

private:
    std::unique_ptr<BinaryMessenger> m_host;
    std::unique_ptr<BinaryMessenger> m_app;
};

void TestMethodChannel::init()
{
    m_host = std::make_unique<BinaryMessenger>();
    m_app = std::make_unique<BinaryMessenger>();
    // The link is what lets a call on one messenger reach a handler on the other. It needs both
    // objects to exist, so it comes last.
    BinaryMessenger::link(*m_host, *m_app);
}

void TestMethodChannel::cleanup()
{
    // In peerGoneMeansMissing() the host is already gone at this point; resetting an empty
    // unique_ptr does nothing.
    m_app.reset();
    m_host.reset();
}

void TestMethodChannel::outcomesAreToldApart_data()
{
    // The first column is the method name sent, which picks the branch in the handler. The second
    // is a label that the test maps to a set of checks.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null success") << "nothing"
                                  << "success:null";
    QTest::newRow("value") << "value"
                           << "success:value";
    QTest::newRow("error with code only") << "failCode"
                                          << "failure:oauth_start_failed";
    QTest::newRow("error with message and details") << "failFull"
                                                    << "failure:bad";
    QTest::newRow("not implemented") << "unknown"
                                     << "missing";
    // The handler returns without touching the result, so nothing will ever answer. The caller
    // must be told that instead of waiting forever.
    QTest::newRow("dropped unanswered") << "drop"
                                        << "missing";
    // An exception inside the handler must not cross to the caller as it is, nor look like a
    // Failure with a code.
    QTest::newRow("handler threw") << "throw"
                                   << "missing";
}

void TestMethodChannel::outcomesAreToldApart()
{
    QFETCH(QString, method);
    QFETCH(QString, expected);

    MethodChannel hostSide(*m_host, QStringLiteral("vantle/test"));
    // The last branch leaves out only "drop", so "unknown" ends in notImplemented() while "drop"
    // falls through with no answer at all.
    hostSide.setMethodCallHandler([](const MethodCall &call, const MethodResult &result) {
        if (call.method == u"nothing")
            result.success();
        else if (call.method == u"value")
            result.success(EncodableMap{{"visible", true}, {"label", "Back"}});
        else if (call.method == u"failCode")
            result.error(QStringLiteral("oauth_start_failed"));
        else if (call.method == u"failFull")
            result.error(QStringLiteral("bad"), QStringLiteral("Bad input"), EncodableList{1, 2});
        else if (call.method == u"throw")
            throw std::runtime_error("boom");
        else if (call.method != u"drop")
            result.notImplemented();
    });
    MethodChannel appSide(*m_app, QStringLiteral("vantle/test"));

    const Outcome outcome = invoke(appSide, method);
    if (expected == u"success:null") {
        QVERIFY(std::holds_alternative<Success>(outcome));
        QVERIFY(std::get<Success>(outcome).value.isNull());
    } else if (expected == u"success:value") {
        QVERIFY(std::holds_alternative<Success>(outcome));
        const EncodableValue expectedValue = EncodableMap{{"visible", true}, {"label", "Back"}};
        QVERIFY(std::get<Success>(outcome).value == expectedValue);
    } else if (expected == u"failure:oauth_start_failed") {
        QVERIFY(std::holds_alternative<Failure>(outcome));
        const Failure &failure = std::get<Failure>(outcome);
        QCOMPARE(failure.code, QStringLiteral("oauth_start_failed"));
        // isNull() is stricter than isEmpty(): an error sent with a code alone must arrive with no
        // message, not with an empty text.
        QVERIFY(failure.message.isNull());
        QVERIFY(failure.details.isNull());
    } else if (expected == u"failure:bad") {
        QVERIFY(std::holds_alternative<Failure>(outcome));
        const Failure &failure = std::get<Failure>(outcome);
        QCOMPARE(failure.code, QStringLiteral("bad"));
        QCOMPARE(failure.message, QStringLiteral("Bad input"));
        QVERIFY(failure.details == EncodableValue(EncodableList{1, 2}));
    } else {
        // Three rows share this branch. The exception must carry the name that was called, so the
        // "drop" row expects "drop" here.
        QVERIFY(std::holds_alternative<Missing>(outcome));
        QCOMPARE(std::get<Missing>(outcome).method, method);
    }
}

void TestMethodChannel::handlerSeesMethodAndArguments()
{
    MethodCall seen;
    MethodChannel hostSide(*m_host, QStringLiteral("vantle/oauth"));
    hostSide.setMethodCallHandler([&seen](const MethodCall &call, const MethodResult &result) {
        // The call is only a reference inside the handler, so it is copied to be looked at after
        // the reply has come back.
        seen = call;
        result.success(QStringLiteral("kestrin://login-callback?code=1"));
    });
    MethodChannel appSide(*m_app, QStringLiteral("vantle/oauth"));
    const EncodableValue arguments =
        EncodableMap{{"url", "https://auth.example.test/authorize"}, {"scheme", "vantle-dev"}};
    const Outcome outcome = invoke(appSide, QStringLiteral("authenticate"), arguments);
    QCOMPARE(seen.method, QStringLiteral("authenticate"));
    QVERIFY(seen.arguments == arguments);
    QVERIFY(std::holds_alternative<Success>(outcome));
    QVERIFY(std::get<Success>(outcome).value == EncodableValue("kestrin://login-callback?code=1"));

    // Another channel name on the same messengers has no handler.
    MethodChannel other(*m_app, QStringLiteral("vantle/system_settings"));
    QVERIFY(
        std::holds_alternative<Missing>(invoke(other, QStringLiteral("getPermissionStatuses"))));
}

void TestMethodChannel::deliveryIsAsynchronous()
{
    int calls = 0;
    MethodChannel hostSide(*m_host, QStringLiteral("vantle/launch"));
    hostSide.setMethodCallHandler([&calls](const MethodCall &, const MethodResult &result) {
        ++calls;
        result.success();
    });
    MethodChannel appSide(*m_app, QStringLiteral("vantle/launch"));
    // The task is kept instead of awaited, which leaves a gap to look into: the call has been
    // made, but no event loop has run since. A count of 0 proves that the handler is not run from
    // within invokeMethod(), and 1 after the wait that it ran once.
    QCoro::Task<EncodableValue> task =
        appSide.invokeMethod(QStringLiteral("launchFirstFrameReady"));
    QCOMPARE(calls, 0);
    QVERIFY(awaitTask(std::move(task)).isNull());
    QCOMPARE(calls, 1);
}

void TestMethodChannel::answersLater()
{
    MethodChannel hostSide(*m_host, QStringLiteral("vantle/oauth"));
    hostSide.setMethodCallHandler([](const MethodCall &, const MethodResult &result) {
        // The lambda captures the result by copy, because the reference ends with the handler. The
        // copy keeps the call open for the 20 ms; compare the "drop" row, where no copy is left
        // and the call ends as missing.
        QTimer::singleShot(20, [result] { result.success(); });
    });
    MethodChannel appSide(*m_app, QStringLiteral("vantle/oauth"));
    const Outcome outcome = invoke(appSide, QStringLiteral("authenticate"));
    QVERIFY(std::holds_alternative<Success>(outcome));
}

void TestMethodChannel::worksInBothDirections()
{
    int backs = 0;
    MethodChannel appSide(*m_app, QStringLiteral("vantle/window_navigation"));
    appSide.setMethodCallHandler([&backs](const MethodCall &call, const MethodResult &result) {
        if (call.method == u"navigateBack")
            ++backs;
        result.success();
    });
    MethodChannel hostSide(*m_host, QStringLiteral("vantle/window_navigation"));
    // Both ends now have a handler under the same name. The answers differ, null from the app side
    // and true from the host side, so a call that landed on its own side would show.
    hostSide.setMethodCallHandler(
        [](const MethodCall &, const MethodResult &result) { result.success(true); });

    // std::get throws if the outcome is not a Success, so this line also checks the kind of
    // outcome.
    QVERIFY(std::get<Success>(invoke(hostSide, QStringLiteral("navigateBack"))).value.isNull());
    QCOMPARE(backs, 1);
    QVERIFY(std::get<Success>(invoke(appSide, QStringLiteral("enablePageTitleBar"))).value ==
            EncodableValue(true));

    // Removing the handler makes calls missing again.
    hostSide.setMethodCallHandler({});
    QVERIFY(std::holds_alternative<Missing>(invoke(appSide, QStringLiteral("enablePageTitleBar"))));
}

void TestMethodChannel::peerGoneMeansMissing()
{
    MethodChannel hostSide(*m_host, QStringLiteral("vantle/launch"));
    hostSide.setMethodCallHandler(
        [](const MethodCall &, const MethodResult &result) { result.success(); });
    MethodChannel appSide(*m_app, QStringLiteral("vantle/launch"));
    QCoro::Task<EncodableValue> task =
        appSide.invokeMethod(QStringLiteral("launchFirstFrameReady"));
    // The call is under way but not yet delivered, so this covers losing the peer in between.
    // hostSide lives on until the end of the test and thus outlives its messenger.
    m_host.reset();
    bool missing = false;
    try {
        awaitTask(std::move(task));
    } catch (const MissingHandlerException &) {
        missing = true;
    }
    QVERIFY(missing);
    // A call begun after the peer has gone must end the same way as the one that was in flight.
    QVERIFY(
        std::holds_alternative<Missing>(invoke(appSide, QStringLiteral("launchFirstFrameReady"))));
}

void TestMethodChannel::channelGoneMeansMissing()
{
    int calls = 0;
    // Held by pointer so that the channel can be destroyed in mid-test while its messenger stays
    // alive and linked.
    auto hostSide = std::make_unique<MethodChannel>(*m_host, QStringLiteral("vantle/launch"));
    hostSide->setMethodCallHandler([&calls](const MethodCall &, const MethodResult &result) {
        ++calls;
        result.success();
    });
    MethodChannel appSide(*m_app, QStringLiteral("vantle/launch"));
    QVERIFY(
        std::holds_alternative<Success>(invoke(appSide, QStringLiteral("launchFirstFrameReady"))));
    hostSide.reset();
    QVERIFY(
        std::holds_alternative<Missing>(invoke(appSide, QStringLiteral("launchFirstFrameReady"))));
    // Still 1 from the first call: the handler went with its channel and was not run again.
    QCOMPARE(calls, 1);
}

void TestMethodChannel::secondAnswerIsIgnored()
{
    MethodChannel hostSide(*m_host, QStringLiteral("vantle/test"));
    hostSide.setMethodCallHandler([](const MethodCall &, const MethodResult &result) {
        result.success(1);
        // On failure QVERIFY returns from the lambda only, not from the test, but the test is
        // still recorded as failed.
        QVERIFY(result.isAnswered());
        result.error(QStringLiteral("late"));
    });
    MethodChannel appSide(*m_app, QStringLiteral("vantle/test"));
    const Outcome outcome = invoke(appSide, QStringLiteral("twice"));
    QVERIFY(std::holds_alternative<Success>(outcome));
    QVERIFY(std::get<Success>(outcome).value == EncodableValue(1));
}

QTEST_GUILESS_MAIN(TestMethodChannel)
#include "tst_method_channel.moc"
