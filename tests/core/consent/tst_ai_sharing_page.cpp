/*
 * Tests the settings page that shows the AI sharing consent and lets the user withdraw it. Each
 * test sets the fake service's answers and the session's user first, then opens the page, which
 * loads the state through the controller, and reads the result from labels and buttons found by
 * object name. A withdrawal posts to the service and, if that succeeds, loads the state again, so
 * its tests need an answer for each step. Expected dates are built in local time and sent as UTC,
 * which keeps the tests independent of the machine's time zone.
 */
#include "core/api/fake_api_session.h"

#include "core/api/api_client.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/consent/ai_sharing_page.h"
#include "features/consent/privacy_policy_link.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"

#include "support/fake_service.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    // The texts choose the language of the whole window. The controller gets no prompt, since
    // these tests load and withdraw consent but never ask for it.
    explicit Fixture(const AppStrings &texts = AppStrings::english()) : window(texts)
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        controller = std::make_unique<AiSharingController>(*client, session);
    }

    // Kept apart from the constructor so that a test can set routes or sign the user out before
    // the page loads anything.
    void open()
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        auto *root = new AppNavigator;
        theme->setChild(root);
        page = new AiSharingPage(*controller);
        root->push(AppRoute::page(page, u"ai-sharing"_s));
        window.resize(800, 900);
        window.show();
    }

    QString text(const QString &name) const
    {
        // A missing label and an empty one both give an empty string, so a check for empty text
        // holds in either case.
        const auto *label = window.findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }

    QPushButton *button(const QString &name) const { return window.findChild<QPushButton *>(name); }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AiSharingController> controller;
    // Declared after the controller and so destroyed before it: the page was given a reference to
    // the controller, which must still exist while the window is torn down.
    AppStringsScope window;
    AiSharingPage *page = nullptr;
};

// Carries its texts in both languages, as the service delivers them, so the same entry serves an
// English or a Chinese window.
const Json kRecipient = {{"name", "Model One"},
                         {"service", "Language model"},
                         {"dataEn", "Prompts"},
                         {"dataZh", "提示词"},
                         {"purposeEn", "Answers"},
                         {"purposeZh", "回答"},
                         {"protectionEn", "Encrypted"},
                         {"protectionZh", "加密"},
                         {"websiteUrl", "https://one.example"},
                         {"privacyUrl", "https://one.example/privacy"}};

} // namespace

class TestAiSharingPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stampLines();
    void statusOfAWithheldConsent_data();
    void statusOfAWithheldConsent();
    void showsTheAllowedStateAndWithdraws();
    void failedLoadOffersARetry();
    void failedWithdrawalShowsTheError();
    void signedOutHasNoWithdrawal();
};

void TestAiSharingPage::stampLines()
{
    const QDateTime at(QDate(2026, 12, 21), QTime(9, 5));
    // Both flags off give the English line for a consent, both on the Chinese line for a
    // withdrawal. Hours are padded to two digits: 9:05 becomes "09:05".
    QCOMPARE(AiSharingPage::stampLine(false, false, at),
             u"Allowed at: Monday, December 21, 2026 09:05"_s);
    QCOMPARE(AiSharingPage::stampLine(true, true, at), u"撤销时间：2026年12月21日星期一 09:05"_s);
}

void TestAiSharingPage::statusOfAWithheldConsent_data()
{
    QTest::addColumn<Json>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("stamp");

    const Json notAccepted = {{"accepted", false}, {"recipients", Json::array({kRecipient})}};
    // No revoked_at at all and a null one are separate cases in JSON, but the page must treat both
    // as never revoked.
    Json absent = notAccepted;
    Json null = notAccepted;
    null["revoked_at"] = nullptr;
    Json dated = notAccepted;
    // Local 08:00 goes out as UTC, and the page has to turn it back into local time to show 08:00
    // again.
    dated["revoked_at"] =
        QDateTime(QDate(2026, 3, 5), QTime(8, 0)).toUTC().toString(Qt::ISODateWithMs).toStdString();
    Json undated = notAccepted;
    // Any text counts as revoked even if it cannot be read as a date; only the stamp line then
    // stays empty.
    undated["revoked_at"] = "not a date";

    QTest::newRow("revoked_at absent") << absent << u"AI data sharing: not allowed"_s << QString();
    QTest::newRow("revoked_at null") << null << u"AI data sharing: not allowed"_s << QString();
    QTest::newRow("revoked_at a date")
        << dated << u"AI data sharing: revoked"_s << u"Revoked at: Thursday, March 5, 2026 08:00"_s;
    QTest::newRow("revoked_at a text that is no date")
        << undated << u"AI data sharing: revoked"_s << QString();
}

void TestAiSharingPage::statusOfAWithheldConsent()
{
    QFETCH(Json, state);
    QFETCH(QString, status);
    QFETCH(QString, stamp);
    Fixture f;
    f.service.route("GET", "/api/legal/ai-sharing", FakeResponse::json(state));
    f.open();

    QTRY_COMPARE(f.text(u"ai-sharing-status"_s), status);
    QCOMPARE(f.text(u"ai-sharing-stamp"_s), stamp);
    // The button is offered although consent is not in force, so withdrawing does not depend on
    // the accepted state.
    QVERIFY(f.button(u"ai-sharing-withdraw"_s));
}

void TestAiSharingPage::showsTheAllowedStateAndWithdraws()
{
    Fixture f;
    const QDateTime accepted = QDateTime(QDate(2026, 3, 4), QTime(17, 30)).toUTC();
    const QDateTime revoked = QDateTime(QDate(2026, 3, 5), QTime(8, 0)).toUTC();
    // The first answer serves the opening of the page, the second the reload after the withdrawal.
    // One date has milliseconds and the other has none, so both forms must be understood.
    f.service.routeSequence(
        "GET",
        "/api/legal/ai-sharing",
        {FakeResponse::json({{"accepted", true},
                             {"recipients", Json::array({kRecipient})},
                             {"accepted_at", accepted.toString(Qt::ISODate)}}),
         FakeResponse::json({{"accepted", false},
                             {"recipients", Json::array({kRecipient})},
                             {"revoked_at", revoked.toString(Qt::ISODateWithMs)}})});
    f.service.route("POST", "/api/legal/ai-sharing", FakeResponse::json({{"accepted", false}}));
    f.open();

    QTRY_COMPARE(f.text(u"ai-sharing-status"_s), u"AI data sharing: allowed"_s);
    QCOMPARE(f.text(u"ai-sharing-stamp"_s), u"Allowed at: Wednesday, March 4, 2026 17:30"_s);
    QVERIFY(f.window.findChild<QWidget *>(u"sharing-recipient-entry"_s));
    QVERIFY(f.window.findChild<QWidget *>(u"push-sharing-section"_s));
    QVERIFY(f.window.findChild<QWidget *>(u"sso-sharing-section"_s));
    const auto *policy =
        f.window.findChild<PrivacyPolicyLink *>(u"ai-sharing-full-privacy-policy"_s);
    // The policy address is made from the service's own base address, which differs from run to
    // run, so it is compared with url() and not with a fixed text.
    QCOMPARE(policy->url(), f.service.url("/privacy").toString());
    QCOMPARE(policy->text(), u"Full Privacy Policy: "_s + f.service.url("/privacy").toString());

    QTest::mouseClick(f.button(u"ai-sharing-withdraw"_s), Qt::LeftButton);
    QTRY_COMPARE(f.text(u"ai-sharing-status"_s), u"AI data sharing: revoked"_s);
    QCOMPARE(f.text(u"ai-sharing-stamp"_s), u"Revoked at: Thursday, March 5, 2026 08:00"_s);
    QCOMPARE(f.service.requests("POST", "/api/legal/ai-sharing").size(), 1);
    // The second GET is the reload. The answer to the POST has no revoked_at, so the time shown
    // can only come from there.
    QCOMPARE(f.service.requests("GET", "/api/legal/ai-sharing").size(), 2);
    // The page leaves its saving state after a success too, and the button can be used again.
    QVERIFY(f.button(u"ai-sharing-withdraw"_s)->isEnabled());
}

void TestAiSharingPage::failedLoadOffersARetry()
{
    Fixture f(AppStrings::chinese());
    f.service.routeSequence("GET",
                            "/api/legal/ai-sharing",
                            {FakeResponse::error(500, u"down"_s, u"Down"_s),
                             FakeResponse::json({{"accepted", false}})});
    f.open();

    QTRY_COMPARE(f.text(u"ai-sharing-load-failed"_s), u"暂时无法加载 AI 共享清单，请重试。"_s);
    // This section does not depend on the loaded list, so a failed load must not hide it.
    QVERIFY(f.window.findChild<QWidget *>(u"sso-sharing-section"_s)->isVisibleTo(&f.window));
    QTest::mouseClick(f.button(u"ai-sharing-retry"_s), Qt::LeftButton);
    // The second answer has no revoked_at, hence "not allowed" and not "revoked", with no stamp.
    QTRY_COMPARE(f.text(u"ai-sharing-status"_s), u"AI 数据共享：未允许"_s);
    QVERIFY(f.text(u"ai-sharing-stamp"_s).isEmpty());
}

void TestAiSharingPage::failedWithdrawalShowsTheError()
{
    Fixture f;
    f.service.route("GET", "/api/legal/ai-sharing", FakeResponse::json({{"accepted", true}}));
    f.service.route(
        "POST", "/api/legal/ai-sharing", FakeResponse::error(500, u"down"_s, u"Down"_s));
    f.open();
    QTRY_VERIFY(f.button(u"ai-sharing-withdraw"_s));

    QTest::mouseClick(f.button(u"ai-sharing-withdraw"_s), Qt::LeftButton);
    // Compared without polling: the saving text and the disabled button must be in place as soon
    // as the click returns, which keeps a second click from sending another withdrawal.
    QCOMPARE(f.button(u"ai-sharing-withdraw"_s)->text(), u"Saving…"_s);
    QVERIFY(!f.button(u"ai-sharing-withdraw"_s)->isEnabled());
    QTRY_COMPARE(f.text(u"ai-sharing-revoke-failed"_s),
                 u"Could not withdraw permission. Try again."_s);
    QVERIFY(f.button(u"ai-sharing-withdraw"_s)->isEnabled());
    // A failed withdrawal changes nothing on the service, so the page does not load the state
    // again; the one GET is from opening it.
    QCOMPARE(f.service.requests("GET", "/api/legal/ai-sharing").size(), 1);
}

void TestAiSharingPage::signedOutHasNoWithdrawal()
{
    Fixture f;
    // The service would report an accepted consent, but with no user the page must show the
    // sign-in text instead and offer nothing to withdraw.
    f.session.user.clear();
    f.service.route("GET", "/api/legal/ai-sharing", FakeResponse::json({{"accepted", true}}));
    f.open();

    QTRY_COMPARE(f.text(u"ai-sharing-status"_s), u"Sign in to manage AI sharing permission"_s);
    QVERIFY(!f.button(u"ai-sharing-withdraw"_s));
    QVERIFY(f.text(u"ai-sharing-stamp"_s).isEmpty());
}

QTEST_MAIN(TestAiSharingPage)
#include "tst_ai_sharing_page.moc"
