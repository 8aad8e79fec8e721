/*
 * Tests the gate that holds back writes to AI features until the user has agreed to data sharing.
 * A turn posted through the client reaches the controller, which asks the fake service for the
 * consent state, shows the dialog if consent is missing, records an "allow" and only then lets the
 * turn go out. The tests click the real dialog's buttons and count the requests the service saw.
 * Plain tables cover which method and path pairs need consent and how wide the dialog may be.
 * Turns run as coroutines, so results are polled with the QTRY macros while the event loop runs.
 */
#include "core/api/fake_api_session.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/requires_ai_sharing_consent.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/consent/ai_sharing_dialog.h"
#include "features/consent/ai_sharing_dialog_prompt.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/json_compare.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets QTest store Json in a data column and fetch it again. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// A window whose root navigator holds the page that hosts the consent dialog, a client and
// the consent controller installed as its authoriser.
struct Fixture
{
    // Without a host the controller gets an empty prompt, so it has no way to ask the user. The
    // turn route is set here because most tests send one; the consent routes are left to each
    // test.
    explicit Fixture(bool withHost = true)
    {
        AppConfig config = envDevConfig();
        // The service's address must be in the config before the client is built from it.
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        auto *theme = new ThemeScope;
        window.setChild(theme);
        auto *root = new AppNavigator;
        theme->setChild(root);
        host = new QWidget;
        new QVBoxLayout(host);
        root->push(AppRoute::page(host, u"home"_s));
        window.resize(900, 800);
        window.show();
        controller = std::make_unique<AiSharingController>(
            *client, session, withHost ? aiSharingDialogPrompt(host) : AiSharingPrompt());
        // From here on the client's writes go through the controller. Leaving this out would let
        // turns go out without any consent request.
        installAiSharingAuthorizer(*client, *controller);
        service.route("POST", "/api/chat/rooms/r1/turns", FakeResponse::json({{"ok", true}}));
    }

    void consentState(Json state)
    {
        service.route("GET", "/api/legal/ai-sharing", FakeResponse::json(state));
    }

    QPushButton *dialogButton(const QString &name) const
    {
        // Null while no dialog is open, so callers poll this before they click.
        return window.findChild<QPushButton *>(name);
    }

    int dialogCount() const
    {
        // Counts matching widgets at any depth below the window, hidden ones included.
        return int(window.findChildren<QWidget *>(u"ai-sharing-dialog"_s).size());
    }

    qsizetype sent(QAnyStringView method, QAnyStringView path) const
    {
        return service.requests(method, path).size();
    }

    // Members are destroyed from the bottom up: the controller goes before the client and session
    // it was built with, and the client before its transport and session. Keep that order when
    // adding members.
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    AppStringsScope window;
    QPointer<QWidget> host;
    std::unique_ptr<AiSharingController> controller;
};

// The two names must appear joined in the dialog's recipients label, and the version must come
// back unchanged in the recorded consent.
const Json kMissing = {
    {"accepted", false},
    {"version", "2026-05"},
    {"recipients", Json::array({Json{{"name", "Model One"}}, Json{{"name", "Model Two"}}})}};

// Starts a turn and records how it ended: empty while running, "sent" or the failure text.
std::shared_ptr<QString> startTurn(ApiClient &client)
{
    // Shared between the caller and the coroutine, so either may finish first without leaving the
    // other a dangling string.
    auto outcome = std::make_shared<QString>();
    // The lambda captures nothing and takes its values as parameters, because parameters are kept
    // in the coroutine frame while captures would die with the temporary lambda at the end of this
    // statement. The returned task is dropped; the coroutine has already started and carries on by
    // itself. The client is held by reference and must outlive the turn.
    [](ApiClient &client, std::shared_ptr<QString> outcome) -> QCoro::Task<> {
        try {
            ApiClient::Options options;
            options.data = Json{{"text", "hi"}};
            const QString path = u"/api/chat/rooms/r1/turns"_s;
            QCoro::Task<HttpResponse> call = client.post(path, std::move(options));
            co_await std::move(call);
            *outcome = u"sent"_s;
        } catch (const ApiRequestException &error) {
            *outcome = error.message();
        }
    }(client, outcome);
    return outcome;
}

} // namespace

class TestAiSharingController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void consentTable_data();
    void consentTable();
    void givenConsentCostsOneGetAndShowsNothing();
    void concurrentWritesShareOneFetchAndOneDialog();
    void notNowSendsNothingAndTheNextWriteAsksAgain();
    void userChangeWhileTheDialogIsOpen_data();
    void userChangeWhileTheDialogIsOpen();
    void failures_data();
    void failures();
    void revokeRecordsTheWithdrawal();
    void dialogWidth_data();
    void dialogWidth();
    void shownDialogWidth_data();
    void shownDialogWidth();
};

void TestAiSharingController::consentTable_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("required");

    QTest::newRow("chat turn") << QByteArray("POST") << u"/api/chat/rooms/r1/turns"_s << true;
    // Methods match in any letter case, unlike paths: "/api/Chat/x" further down needs no consent.
    QTest::newRow("lower-case method") << QByteArray("post") << u"/api/chat"_s << true;
    QTest::newRow("studio PUT") << QByteArray("PUT") << u"/api/studio/projects/p1"_s << true;
    QTest::newRow("media PATCH") << QByteArray("PATCH") << u"/api/media/generations/g"_s << true;
    QTest::newRow("poster design")
        << QByteArray("POST") << u"/api/marketing/poster-design"_s << true;
    for (const char *segment : {"assistant", "livekit", "agents", "marketplace"})
        QTest::addRow("%s", segment)
            << QByteArray("POST") << u"/api/%1/x"_s.arg(QLatin1String(segment)) << true;
    QTest::newRow("absolute URL with a query")
        << QByteArray("POST") << u"https://api.example.com/api/chat/rooms?draft=1"_s << true;
    // The query is left out when the last segment is looked at, so "cancel?x=1" still counts as
    // "cancel" and is exempt.
    QTest::newRow("absolute URL ending in cancel")
        << QByteArray("POST") << u"https://api.example.com/api/chat/runs/r1/cancel?x=1"_s << false;
    // These endings act on something that already exists, and lift the requirement even below a
    // path that otherwise needs consent.
    for (const char *ending : {"cancel", "stop", "feedback", "reports", "read", "archive"})
        QTest::addRow("ends in %s", ending)
            << QByteArray("POST") << u"/api/chat/runs/r1/%1"_s.arg(QLatin1String(ending)) << false;
    QTest::newRow("assistant feedback")
        << QByteArray("POST") << u"/api/assistant/chat/feedback"_s << false;
    // Whole segments are compared: "restop" ends in the letters of "stop" but is not exempt.
    QTest::newRow("a segment merely ending in a word")
        << QByteArray("POST") << u"/api/chat/runs/r1/restop"_s << true;
    QTest::newRow("content reports") << QByteArray("POST") << u"/api/content-reports"_s << false;
    QTest::newRow("the consent itself")
        << QByteArray("POST") << u"/api/legal/ai-sharing"_s << false;
    // The same holds at the front: "chatroom" starts with "chat" but is another segment.
    QTest::newRow("chatroom is not chat") << QByteArray("POST") << u"/api/chatroom"_s << false;
    QTest::newRow("marketing alone") << QByteArray("POST") << u"/api/marketing/other"_s << false;
    QTest::newRow("case-sensitive path") << QByteArray("POST") << u"/api/Chat/x"_s << false;
    QTest::newRow("GET") << QByteArray("GET") << u"/api/chat/rooms"_s << false;
    QTest::newRow("DELETE") << QByteArray("DELETE") << u"/api/chat/rooms/r1"_s << false;
}

void TestAiSharingController::consentTable()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, required);

    QCOMPARE(requiresAiSharingConsent(method, path), required);
}

void TestAiSharingController::givenConsentCostsOneGetAndShowsNothing()
{
    Fixture f;
    f.consentState({{"accepted", true}, {"version", 3}});

    const auto turn = startTurn(*f.client);
    // The outcome is set after the turn's answer is in, so the counts below are final for this
    // turn.
    QTRY_COMPARE(*turn, u"sent"_s);

    QCOMPARE(f.sent("GET", "/api/legal/ai-sharing"), 1);
    QCOMPARE(f.sent("POST", "/api/legal/ai-sharing"), 0);
    QCOMPARE(f.dialogCount(), 0);
}

void TestAiSharingController::concurrentWritesShareOneFetchAndOneDialog()
{
    Fixture f;
    f.consentState(kMissing);
    f.service.route("POST", "/api/legal/ai-sharing", FakeResponse::json({{"accepted", true}}));

    // All three start before the event loop can deliver an answer, so the second and third arrive
    // while the first is still waiting for its consent state.
    const auto first = startTurn(*f.client);
    const auto second = startTurn(*f.client);
    const auto third = startTurn(*f.client);
    QTRY_VERIFY(f.dialogButton(u"ai-sharing-allow"_s));
    // Gives a wrongly opened second dialog or a second fetch time to appear; checking at once
    // could miss it.
    QTest::qWait(50);
    QCOMPARE(f.dialogCount(), 1);
    QCOMPARE(f.sent("GET", "/api/legal/ai-sharing"), 1);
    QCOMPARE(f.window.findChild<QLabel *>(u"ai-sharing-recipients"_s)->text(),
             u"Recipients: Model One, Model Two"_s);
    QCOMPARE(f.sent("POST", "/api/chat/rooms/r1/turns"), 0);

    QTest::mouseClick(f.dialogButton(u"ai-sharing-allow"_s), Qt::LeftButton);
    // Only the third turn is polled. The plain compares after it also demand that the first two
    // have finished by then.
    QTRY_COMPARE(*third, u"sent"_s);
    QCOMPARE(*first, u"sent"_s);
    QCOMPARE(*second, u"sent"_s);

    const QList<RecordedRequest> recorded = f.service.requests("POST", "/api/legal/ai-sharing");
    QCOMPARE(recorded.size(), 1);
    // The version goes back just as the service sent it, here as a string; another test has the
    // service send a number.
    QCOMPARE_JSON(recorded.first().json(), (Json{{"accepted", true}, {"version", "2026-05"}}));
    QCOMPARE(f.sent("POST", "/api/chat/rooms/r1/turns"), 3);
    // Polled, as the dialog may still be closing when the turns are through.
    QTRY_COMPARE(f.dialogCount(), 0);
}

void TestAiSharingController::notNowSendsNothingAndTheNextWriteAsksAgain()
{
    Fixture f;
    f.consentState(kMissing);

    const auto first = startTurn(*f.client);
    const auto second = startTurn(*f.client);
    QTRY_VERIFY(f.dialogButton(u"ai-sharing-not-now"_s));
    QTest::mouseClick(f.dialogButton(u"ai-sharing-not-now"_s), Qt::LeftButton);
    QTRY_VERIFY(!second->isEmpty());
    const QString refused = u"AI data sharing was not allowed. Nothing was sent."_s;
    QCOMPARE(*first, refused);
    QCOMPARE(*second, refused);
    QCOMPARE(f.sent("POST", "/api/chat/rooms/r1/turns"), 0);
    QCOMPARE(f.sent("POST", "/api/legal/ai-sharing"), 0);

    // Escape closes the next dialog without an answer, which counts as not allowed.
    const auto third = startTurn(*f.client);
    QTRY_VERIFY(f.dialogButton(u"ai-sharing-not-now"_s));
    // The first two turns shared one fetch and this one made the second, so a refusal is not
    // remembered for later writes.
    QCOMPARE(f.sent("GET", "/api/legal/ai-sharing"), 2);
    // The focus widget is null when the window has not become active, as can happen on a test
    // platform; the key then goes to the window itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f.window,
                    Qt::Key_Escape);
    QTRY_COMPARE(*third, refused);
    QCOMPARE(f.sent("POST", "/api/chat/rooms/r1/turns"), 0);
}

void TestAiSharingController::userChangeWhileTheDialogIsOpen_data()
{
    // An empty user name stands for being signed out, the same state that failures() makes with
    // clear().
    QTest::addColumn<QString>("newUser");
    QTest::newRow("signed out") << QString();
    QTest::newRow("another user") << u"user-2"_s;
}

void TestAiSharingController::userChangeWhileTheDialogIsOpen()
{
    QFETCH(QString, newUser);
    Fixture f;
    f.consentState(kMissing);
    f.service.route("POST", "/api/legal/ai-sharing", FakeResponse::json({{"accepted", true}}));

    const auto turn = startTurn(*f.client);
    QTRY_VERIFY(f.dialogButton(u"ai-sharing-allow"_s));
    // The switch has to fall between the dialog's opening and the click. The "allow" then comes
    // from someone other than the user who was asked, so it must be neither recorded nor used to
    // send the turn.
    f.session.user = newUser;
    QTest::mouseClick(f.dialogButton(u"ai-sharing-allow"_s), Qt::LeftButton);

    QTRY_COMPARE(*turn, u"AI data sharing was not allowed. Nothing was sent."_s);
    QCOMPARE(f.sent("POST", "/api/legal/ai-sharing"), 0);
    QCOMPARE(f.sent("POST", "/api/chat/rooms/r1/turns"), 0);
}

void TestAiSharingController::failures_data()
{
    // A status of -1 means that the exception carries no status code. The first two rows fail
    // before any dialog opens, so their recordAnswer is never asked for.
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<Json>("recordAnswer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");

    QTest::newRow("signed out") << true << false << Json() << u"Login required"_s << 401;
    QTest::newRow("no overlay host")
        << false << true << Json() << u"AI sharing permission is unavailable."_s << -1;
    QTest::newRow("recording not accepted") << true << true << Json{{"accepted", false}}
                                            << u"Could not record AI sharing permission."_s << -1;
    // The text "true" is not the boolean true, so it must not pass as a recorded consent.
    QTest::newRow("recording answered with a text")
        << true << true << Json{{"accepted", "true"}}
        << u"Could not record AI sharing permission."_s << -1;
}

void TestAiSharingController::failures()
{
    QFETCH(bool, withHost);
    QFETCH(bool, signedIn);
    QFETCH(Json, recordAnswer);
    QFETCH(QString, message);
    QFETCH(int, status);

    Fixture f(withHost);
    if (!signedIn)
        f.session.user.clear();
    f.consentState(kMissing);
    f.service.route("POST", "/api/legal/ai-sharing", FakeResponse::json(recordAnswer));

    std::optional<ApiRequestException> failure;
    // Calls authorize() directly instead of sending a turn, so that the exception's status code
    // can be checked along with its message.
    [](AiSharingController &controller,
       std::optional<ApiRequestException> &failure) -> QCoro::Task<> {
        try {
            co_await controller.authorize();
        } catch (const ApiRequestException &error) {
            failure = error;
        }
    }(*f.controller, failure);
    // In the other rows no dialog comes up, and waiting for its button would run into the timeout.
    if (withHost && signedIn) {
        QTRY_VERIFY(f.dialogButton(u"ai-sharing-allow"_s));
        QTest::mouseClick(f.dialogButton(u"ai-sharing-allow"_s), Qt::LeftButton);
    }
    QTRY_VERIFY(failure);
    QCOMPARE(failure->message(), message);
    QCOMPARE(failure->statusCode().value_or(-1), status);
    QCOMPARE(f.dialogCount() > 0, false);
}

void TestAiSharingController::revokeRecordsTheWithdrawal()
{
    Fixture f;
    f.service.route("POST", "/api/legal/ai-sharing", FakeResponse::json({{"accepted", false}}));

    awaitTask(f.controller->revoke());

    const QList<RecordedRequest> recorded = f.service.requests("POST", "/api/legal/ai-sharing");
    QCOMPARE(recorded.size(), 1);
    // A withdrawal carries no version, unlike the consent recorded after "allow".
    QCOMPARE_JSON(recorded.first().json(), (Json{{"accepted", false}}));
}

void TestAiSharingController::dialogWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    // The maximum is the window width less 48, held between 0 and 560: 1200 gives 1152 and is cut
    // to 560, while 500 gives 452.
    QTest::newRow("wide window: 280 to 560") << 1200 << 280 << 560;
    QTest::newRow("window less 48") << 500 << 280 << 452;
    QTest::newRow("280 plus the inset") << 328 << 280 << 280;
    // Here 300 less 48 leaves 252, below the usual minimum of 280, so the minimum drops to 252 as
    // well and never exceeds the maximum.
    QTest::newRow("narrower than 280 plus the inset") << 300 << 252 << 252;
    // 20 less 48 would be -28, which a widget cannot use as a width.
    QTest::newRow("never negative") << 20 << 0 << 0;
}

void TestAiSharingController::dialogWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    QCOMPARE(AiSharingDialog::minimumWidthFor(windowWidth), minimum);
    QCOMPARE(AiSharingDialog::maximumWidthFor(windowWidth), maximum);
}

void TestAiSharingController::shownDialogWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    QTest::newRow("wide window") << 1200 << 280 << 560;
    QTest::newRow("window less 48") << 500 << 280 << 452;
    QTest::newRow("narrow window") << 300 << 252 << 252;
}

void TestAiSharingController::shownDialogWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    Fixture f;
    // Replaces the fixture's width of 900 before the turn starts, so the dialog opens at the width
    // under test.
    f.window.resize(windowWidth, 800);
    f.consentState(kMissing);

    const auto turn = startTurn(*f.client);
    QTRY_VERIFY(f.dialogButton(u"ai-sharing-not-now"_s));
    auto *dialog = f.window.findChild<QWidget *>(u"ai-sharing-dialog"_s);
    QTRY_VERIFY(dialog->isVisible());
    // A range the content's own width is fitted into, not a width fixed at its top.
    QCOMPARE(dialog->minimumWidth(), minimum);
    QCOMPARE(dialog->maximumWidth(), maximum);
    QVERIFY2(dialog->width() >= minimum && dialog->width() <= maximum,
             qPrintable(QString::number(dialog->width())));

    // Answers the dialog and waits for the turn to end, so that no coroutine is still using the
    // client when the fixture goes away.
    QTest::mouseClick(f.dialogButton(u"ai-sharing-not-now"_s), Qt::LeftButton);
    QTRY_VERIFY(!turn->isEmpty());
}

QTEST_MAIN(TestAiSharingController)
#include "tst_ai_sharing_controller.moc"
