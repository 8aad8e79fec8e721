/*
 * Runs the dashboard's service, page state and page widget against a fake server whose replies the
 * tests steer. The Dashboard fixture registers handlers for the summary and the analytics and
 * builds the service and state on top of the session; its replies carry the asking organisation or
 * scope as a name, so a test can tell which request the figures on show came from. Some tests
 * drive the state directly, others build a DashboardPage and look its widgets up by object name.
 * Replies arrive asynchronously, so a test awaits the task it started or polls with QTRY macros
 * before it compares.
 */
#include "features/billing/dashboard/dashboard_page.h"
#include "features/billing/dashboard/dashboard_page_state.h"
#include "features/billing/dashboard/dashboard_service.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "platform/controls/circular_progress_indicator.h"

#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kDashboard = "/api/dashboard";
constexpr const char *kAnalytics = "/api/dashboard/model-analytics";

// The flag decides whether the subaccount figures show any use, which in turn decides whether the
// page offers its scope tabs. Without it the subaccount object is still present, but holds zeros.
Json summaryWith(bool subaccount, const QString &agentName = u"Helper"_s)
{
    Json summary = Json::parse(R"({"agents":[{"id":"a1","status":"running"}],
        "channels":{"total":1,"online":1},
        "tokens":{"combined":{"today":100,"sevenDays":700},
                  "subaccount":{"today":0,"sevenDays":0}}})");
    summary["agents"][0]["name"] = agentName;
    if (subaccount)
        summary["tokens"]["subaccount"]["today"] = 5;
    return summary;
}

// The single model takes the given name, which serves as a mark of the request that the figures
// belong to.
Json analyticsNamed(const QString &name)
{
    Json analytics = Json::parse(R"({"totals":{"value":10},"models":[{"value":10}]})");
    analytics["models"][0]["model"] = name;
    return analytics;
}

// A dashboard over a signed-in session with two organisations. The summary names its agent
// after the organisation that asked; analytics answer after delays the test sets per scope.
struct Dashboard
{
    // The order of these members matters: the state is built on the service and the session, and
    // the service on the session's client. Members are destroyed in reverse, so each goes before
    // what it was built on.
    SessionFixture session;
    std::unique_ptr<DashboardService> service;
    std::unique_ptr<DashboardPageState> state;
    // The handlers read these values anew for each request, so a test can change the next reply
    // without setting a new route. A reply already under way keeps the delay it was given. Being
    // atomic, they may be read from another thread than the test's.
    std::atomic<bool> subaccount{true};
    std::atomic<int> summaryDelayMs{0};
    std::atomic<int> summaryStatus{200};
    std::atomic<int> platformDelayMs{0};

    explicit Dashboard(bool signIn = true)
    {
        // Memberships and routes are in place before sign-in, so that requests made from then on
        // find them.
        session.setMemberships(
            Json::array({SessionFixture::membership(u"org-a"_s, u"organization"_s),
                         SessionFixture::membership(u"org-b"_s, u"personal"_s)}));
        // The handler captures this, so the fixture must stay where it was built. The organisation
        // header of the request comes back as the agent's name.
        session.service.route("GET", kDashboard, [this](const RecordedRequest &request) {
            FakeResponse response =
                summaryStatus == 200
                    ? FakeResponse::json(
                          summaryWith(subaccount, QString::fromUtf8(request.header("x-org-id"))))
                    : FakeResponse::error(summaryStatus, u"down"_s, u"Dashboard is down"_s);
            response.delayMs = summaryDelayMs;
            return response;
        });
        // The scope in the query comes back as the model name. Only platform replies are delayed,
        // which lets a later request for another scope overtake one.
        session.service.route("GET", kAnalytics, [this](const RecordedRequest &request) {
            const QString scope = request.queryValue(u"scope");
            FakeResponse response = FakeResponse::json(analyticsNamed(scope));
            if (scope == u"platform")
                response.delayMs = platformDelayMs;
            return response;
        });
        if (signIn)
            session.signIn();
        service = std::make_unique<DashboardService>(*session.client);
        state = std::make_unique<DashboardPageState>(*session.controller, *service);
    }

    QList<RecordedRequest> analyticsRequests() const
    {
        return session.service.requests("GET", kAnalytics);
    }
    // Gives an empty string while there are no analytics or no models, so tests can poll it before
    // the first reply has arrived.
    QString analyticsName() const
    {
        return state->analytics() && !state->analytics()->models.isEmpty()
                   ? state->analytics()->models.first().name
                   : QString();
    }
    QString currentOrg() const
    {
        return session.controller->currentOrgIdValue().value_or(QString());
    }
};

} // namespace

class TestDashboardPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void analyticsQueryPerScope_data();
    void analyticsQueryPerScope();
    void loadsSummaryThenAnalytics();
    void lostSubaccountUsageFallsBackToAll();
    void staleTabReplyIsIgnored();
    void failedRefreshKeepsFigures();
    void firstFailureShowsTheMessage();
    void organisationSwitchReloads();
    void signInFromSignedOutWaitsForRetry();
    void pageShowsTabsOnlyWithSubaccountUsage();
    void pageCutsModelsAndEvents();
};

void TestDashboardPage::analyticsQueryPerScope_data()
{
    QTest::addColumn<DashboardTokenScope>("scope");
    QTest::addColumn<QByteArray>("target");
    // The combined scope is sent as "all", while the other two keep their names. The whole target
    // is compared, so the order of the parameters counts as well.
    QTest::newRow("all") << DashboardTokenScope::combined
                         << QByteArray("/api/dashboard/model-analytics?metric=tokens&range=month&"
                                       "scope=all&model=all");
    QTest::newRow("platform") << DashboardTokenScope::platform
                              << QByteArray("/api/dashboard/model-analytics?metric=tokens&"
                                            "range=month&scope=platform&model=all");
    QTest::newRow("subaccount") << DashboardTokenScope::subaccount
                                << QByteArray("/api/dashboard/model-analytics?metric=tokens&"
                                              "range=month&scope=subaccount&model=all");
}

void TestDashboardPage::analyticsQueryPerScope()
{
    QFETCH(DashboardTokenScope, scope);
    QFETCH(QByteArray, target);
    Dashboard f;
    // Calls the service without the page state, so the request checked next can only come from
    // this call.
    awaitTask(f.service->loadModelAnalytics(scope));
    QCOMPARE(f.analyticsRequests().last().target, target);
    awaitTask(f.service->loadDashboard());
    QCOMPARE(f.session.service.requests("GET", kDashboard).last().target,
             QByteArray("/api/dashboard"));
}

void TestDashboardPage::loadsSummaryThenAnalytics()
{
    Dashboard f;
    f.state->start();
    // Both flags must be set as soon as start() returns, before any reply, or the page would
    // briefly look empty instead of loading.
    QVERIFY(f.state->isLoading());
    QVERIFY(f.state->isLoadingAnalytics());
    // Analytics finish last, so once this flag drops the summary must be there too.
    QTRY_VERIFY(!f.state->isLoadingAnalytics());
    QVERIFY(f.state->summary());
    QCOMPARE(f.analyticsName(), u"all"_s);
    QCOMPARE(f.analyticsRequests().size(), 1);
}

void TestDashboardPage::lostSubaccountUsageFallsBackToAll()
{
    Dashboard f;
    awaitTask(f.state->load());
    f.state->selectTokenScope(DashboardTokenScope::subaccount);
    QTRY_COMPARE(f.analyticsName(), u"subaccount"_s);
    // The selected scope disappears with this refresh. The state has to go back to combined and
    // fetch analytics for "all" itself, or it would go on showing figures for a scope that has no
    // tab any more.
    f.subaccount = false;
    awaitTask(f.state->load());
    QVERIFY(!f.state->hasSubaccountUsage());
    QCOMPARE(f.state->tokenScope(), DashboardTokenScope::combined);
    QCOMPARE(f.analyticsRequests().last().queryValue(u"scope"), u"all"_s);
    QCOMPARE(f.analyticsName(), u"all"_s);
}

void TestDashboardPage::staleTabReplyIsIgnored()
{
    Dashboard f;
    awaitTask(f.state->load());
    // The platform reply is held back for 300 ms, so the switch back to combined is answered first
    // and the platform reply arrives late.
    f.platformDelayMs = 300;
    f.state->selectTokenScope(DashboardTokenScope::platform);
    // The old analytics stay until new ones arrive.
    QCOMPARE(f.analyticsName(), u"all"_s);
    QVERIFY(f.state->isLoadingAnalytics());
    f.state->selectTokenScope(DashboardTokenScope::combined);
    // The three requests are the one from load(), the one for platform and the one for combined.
    QTRY_COMPARE(f.analyticsRequests().size(), 3);
    QTRY_VERIFY(!f.state->isLoadingAnalytics());
    // Waits longer than the 300 ms delay, so that the late platform reply has had its chance to
    // overwrite the figures.
    QTest::qWait(400);
    QCOMPARE(f.analyticsName(), u"all"_s);
    QCOMPARE(f.state->tokenScope(), DashboardTokenScope::combined);
}

void TestDashboardPage::failedRefreshKeepsFigures()
{
    Dashboard f;
    AppStringsScope scope(AppStrings::english());
    auto *page =
        new DashboardPage(*f.session.controller, *f.service, AppClock::system(), [](QWidget *) {});
    // The page is handed to the scope and not deleted here. The scope is declared after the
    // fixture, so it goes away before the session and service the page refers to.
    scope.setChild(page);
    scope.show();
    // No load is started by the test: the page does it by itself, and this waits for its figures
    // before the failure is set up.
    QTRY_VERIFY(page->findChild<QWidget *>(u"dashboard-metric-agents"_s));
    f.summaryStatus = 503;
    awaitTask(page->state().load());
    // After a failed refresh the old summary and the error exist side by side. Both loading flags
    // must drop as well, including the analytics one, whose request follows the summary.
    QVERIFY(page->state().summary());
    QVERIFY(page->state().error());
    QVERIFY(!page->state().isLoading());
    QVERIFY(!page->state().isLoadingAnalytics());
    // The figures stay on screen and no message shows.
    QVERIFY(page->findChild<QWidget *>(u"dashboard-metric-agents"_s));
    QVERIFY(!page->findChild<QLabel *>(u"dashboard-error-message"_s));
}

void TestDashboardPage::firstFailureShowsTheMessage()
{
    Dashboard f;
    f.summaryStatus = 503;
    AppStringsScope scope(AppStrings::english());
    auto *page =
        new DashboardPage(*f.session.controller, *f.service, AppClock::system(), [](QWidget *) {});
    scope.setChild(page);
    scope.show();
    // Checked without waiting, as the indicator has to be there before the first reply.
    QVERIFY(page->findChild<CircularProgressIndicator *>());
    QTRY_VERIFY(page->findChild<QLabel *>(u"dashboard-error-message"_s));
    QTRY_COMPARE(page->findChild<QLabel *>(u"dashboard-error-message"_s)->text(),
                 u"ApiRequestException(503): Dashboard is down"_s);
    // The status has to change before the click, because the handler picks it when the retry
    // arrives.
    f.summaryStatus = 200;
    page->findChild<QPushButton *>(u"dashboard-retry"_s)->click();
    QTRY_VERIFY(page->findChild<QWidget *>(u"dashboard-metric-agents"_s));
    QTRY_VERIFY(!page->findChild<QLabel *>(u"dashboard-error-message"_s));
}

void TestDashboardPage::organisationSwitchReloads()
{
    Dashboard f;
    awaitTask(f.state->load());
    const QString before = f.currentOrg();
    // Derived from the current organisation, so the test holds whichever of the two the session
    // starts with.
    const QString other = before == u"org-a"_s ? u"org-b"_s : u"org-a"_s;
    QCOMPARE(f.state->summary()->agents.first().name, before);
    f.summaryDelayMs = 300;
    // Left running on purpose: the test needs this request unanswered while it switches
    // organisation.
    runDetached(f.state->load());
    // Waits until the slow request has reached the server. Changing the delay or organisation
    // sooner could give that request the new values, and there would be no late reply to ignore.
    QTRY_COMPARE(f.session.service.requests("GET", kDashboard).size(), 2);
    f.summaryDelayMs = 0;
    awaitTask(f.session.controller->switchOrg(other));
    // Cleared at once; the late reply of the earlier organisation never shows.
    QVERIFY(!f.state->summary() || f.state->summary()->agents.first().name == other);
    QTRY_VERIFY(f.state->summary().has_value());
    QTRY_VERIFY(!f.state->isLoading());
    // Outlasts the 300 ms of the earlier organisation's reply, so the comparison below would catch
    // it replacing the new figures.
    QTest::qWait(400);
    QCOMPARE(f.state->summary()->agents.first().name, other);
}

// Starting while signed out loads nothing, and a later sign-in changes only the signed-in flag.
// The summary stays empty until something asks for a load.
void TestDashboardPage::signInFromSignedOutWaitsForRetry()
{
    Dashboard f(false);
    f.session.initialize();
    f.state->start();
    QVERIFY(!f.state->isSignedIn());
    f.session.signIn();
    QTRY_VERIFY(f.state->isSignedIn());
    // Nothing is expected to happen, so there is no condition to poll; the pause gives an unwanted
    // request time to show up.
    QTest::qWait(100);
    QCOMPARE(f.session.service.requests("GET", kDashboard).size(), 0);
    QVERIFY(!f.state->summary());
    QVERIFY(!f.state->isLoading());
}

void TestDashboardPage::pageShowsTabsOnlyWithSubaccountUsage()
{
    Dashboard f;
    AppStringsScope scope(AppStrings::chinese());
    auto *page =
        new DashboardPage(*f.session.controller, *f.service, AppClock::system(), [](QWidget *) {});
    scope.setChild(page);
    scope.resize(1000, 800);
    scope.show();
    QTRY_VERIFY(page->findChild<QWidget *>(u"dashboard-scope-platform"_s));
    auto *platform = page->findChild<QAbstractButton *>(u"dashboard-scope-platform"_s);
    platform->click();
    // The scope changes with the click itself, before the analytics for it have arrived.
    QCOMPARE(page->state().tokenScope(), DashboardTokenScope::platform);
    // One request came from the page's first load and one from the tab.
    QTRY_COMPARE(f.analyticsRequests().size(), 2);
    QTRY_VERIFY(!page->state().isLoadingAnalytics());
    QCOMPARE(page->state().analytics()->models.first().name, u"platform"_s);
    // The next summary reports no subaccount use, so the tabs must go, while the figures stay
    // visible.
    f.subaccount = false;
    awaitTask(page->state().load());
    QTRY_VERIFY(!page->findChild<QWidget *>(u"dashboard-scope-platform"_s));
    QTRY_VERIFY(page->findChild<QWidget *>(u"dashboard-metric-agents"_s)->isVisible());
    QCOMPARE(page->findChild<QLabel *>(u"dashboard-metric-agents-caption"_s)->text(),
             u"全部运行中"_s);
}

void TestDashboardPage::pageCutsModelsAndEvents()
{
    Dashboard f;
    Json summary = summaryWith(false);
    summary["events"] = Json::array();
    // Twelve events and ten models are more than the page shows. Each event needs an id of its
    // own, since entries with an empty one are dropped when read.
    for (int index = 0; index < 12; ++index)
        summary["events"].push_back({{"id", "e" + std::to_string(index)}, {"message", "m"}});
    Json analytics = Json::parse(R"({"totals":{"value":500},"models":[]})");
    for (int index = 0; index < 10; ++index)
        analytics["models"].push_back({{"model", "m" + std::to_string(index)}, {"value", 50}});
    // These fixed replies take the place of the fixture's handlers. They are set before the page
    // exists because it loads on its own.
    f.session.service.route("GET", kDashboard, FakeResponse::json(summary));
    f.session.service.route("GET", kAnalytics, FakeResponse::json(analytics));
    AppStringsScope scope(AppStrings::english());
    auto *page =
        new DashboardPage(*f.session.controller, *f.service, AppClock::system(), [](QWidget *) {});
    scope.setChild(page);
    scope.show();
    // Analytics are the last to arrive, so after this wait the events can be checked at once.
    // Numbering starts at 0: index 5 is the sixth and last model, index 7 the eighth and last
    // event.
    QTRY_VERIFY(page->findChild<QWidget *>(u"dashboard-top-model-0"_s));
    QVERIFY(page->findChild<QWidget *>(u"dashboard-top-model-5"_s));
    QVERIFY(!page->findChild<QWidget *>(u"dashboard-top-model-6"_s));
    QVERIFY(page->findChild<QWidget *>(u"dashboard-event-7"_s));
    QVERIFY(!page->findChild<QWidget *>(u"dashboard-event-8"_s));
    // A long page scrolls rather than squeezing its cards.
    scope.resize(700, 500);
    QTest::qWait(50);
    auto *events = page->findChild<QWidget *>(u"dashboard-events"_s);
    QTRY_VERIFY(events->height() >= events->minimumSizeHint().height());
    // The card must be as tall as its text needs at the current width; one pixel of slack is
    // allowed.
    QVERIFY(events->height() >= events->heightForWidth(events->width()) - 1);

    // The models keep their values of 50 each, so the empty text must depend on the total alone.
    analytics["totals"]["value"] = 0;
    f.session.service.route("GET", kAnalytics, FakeResponse::json(analytics));
    awaitTask(page->state().load());
    QTRY_VERIFY(page->findChild<QLabel *>(u"dashboard-top-models-empty"_s));
    QCOMPARE(page->findChild<QLabel *>(u"dashboard-top-models-empty"_s)->text(),
             u"No model usage."_s);
}

QTEST_MAIN(TestDashboardPage)
#include "tst_dashboard_page.moc"
