/*
 * Runs the rewards page in a real window against a scripted server, covering loading, paging,
 * redeeming, copying the link and saving the poster. PageFixture holds the session, the service
 * and the page. A test scripts its answers, calls open() and usually settle(), then clicks widgets
 * found by object name or awaits the page state's coroutines, and checks labels, state and
 * recorded requests. An answer meant for the first load must be set before open(), since showing
 * the page while signed in starts that load.
 */
#include "referral_poster_image_tools.h"

#include "features/referral/poster/referral_poster_service.h"
#include "features/referral/referral_breakpoint_layout.h"
#include "features/referral/referral_qr_preview.h"
#include "features/referral/referral_rewards_page.h"
#include "features/referral/referral_rewards_page_state.h"
#include "features/referral/referral_rewards_views.h"
#include "features/referral/referral_service.h"

#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/dev_service/referral.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

const QString kLink = u"https://kestrin.invalid/invite/DEMO-2026"_s;

// A summary for the page asked: 45 invites over 3 pages unless told otherwise.
Json summaryJson(int page, int totalPages = 3, const QString &link = kLink, qint64 available = 1500)
{
    Json invites = Json::array();
    // Pages before the last hold 20 invites and the last holds 5, so three pages make 20 + 20 + 5
    // = 45, the total given below. A page past the end also gets 5.
    for (int index = 0; index < (page < totalPages ? 20 : 5); ++index) {
        // The id carries page and index, such as "p1-0", and the page builds object names from it,
        // such as "referral-invite-p1-0-title". Changing its form breaks those lookups.
        const std::string id = "p" + std::to_string(page) + "-" + std::to_string(index);
        invites.push_back({{"id", id},
                           {"status", index == 0 ? "reward_pending" : "rewarded"},
                           {"referredUser", {{"maskedId", "user-" + id}}},
                           {"referredOrg", {{"maskedId", "org-" + id}}},
                           {"points", {{"available", index}, {"pending", 0}}}});
    }
    // The code "AB 12/x" holds a space and a slash on purpose of the poster test, which checks how
    // they appear in the suggested file name. The total stays 45 whatever totalPages is passed.
    return {
        {"program", {{"referredOffer", {{"value", 12.5}}}, {"referrerReward", {{"value", 7.25}}}}},
        {"referralCode", {{"id", "c1"}, {"code", "AB 12/x"}}},
        {"referralUrl", link.toStdString()},
        {"points", {{"available", available}, {"pending", 320}, {"lifetimeRedeemed", 4200}}},
        {"cap", {{"usedUsd", 12.5}, {"limitUsd", 50}, {"remainingUsd", 37.5}}},
        {"invites", invites},
        {"invitesPagination",
         {{"page", page}, {"pageSize", 20}, {"total", 45}, {"totalPages", totalPages}}}};
}

// Gives 0 when the page is absent or not a number, which is why several answers wrap it in
// std::max(1, ...).
int pageOf(const RecordedRequest &request)
{
    return request.queryValue(u"page").toInt();
}

// Member order matters. The page is given the session's controller and the referral service, so
// the window that holds it is declared after both and is destroyed before them.
struct PageFixture
{
    explicit PageFixture(bool signIn = true, const AppStrings &texts = AppStrings::english())
        : window(texts)
    {
        // Set before signing in, so the session starts with all three workspaces. Tests switch
        // between them by these ids.
        session.setMemberships(Json::array(
            {SessionFixture::membership(u"personal-1"_s, u"personal"_s),
             SessionFixture::membership(u"org-2"_s, u"organization"_s, u"admin"_s),
             SessionFixture::membership(u"org-kestrel-team"_s, u"organization"_s, u"admin"_s)}));
        answerWith([](const RecordedRequest &request) {
            return FakeResponse::json(summaryJson(std::max(1, pageOf(request))));
        });
        // Without a sign-in the session is still initialised, which leaves it settled as signed
        // out.
        if (signIn)
            session.signIn();
        else
            session.initialize();
        // Drops the traffic of the sign-in itself, so tests count only what happens from here on.
        session.service.clearRequests();
        // The override sits on a shared instance and outlives this fixture, so the destructor has
        // to take it back.
        ReducedMotion::instance().setOverride(true);
    }
    ~PageFixture()
    {
        // A toast is also shared by the whole process. One left over would break a later test that
        // expects none, such as the cancelled save.
        AppToast::hide();
        ReducedMotion::instance().setOverride(std::nullopt);
    }

    // A later call replaces the earlier answer, which lets a test change the server's behaviour
    // while the page is open. The callback runs on the server's threads, so it should capture
    // values or shared atomics, not plain test variables.
    void answerWith(std::function<FakeResponse(const RecordedRequest &)> answer)
    {
        session.service.route("GET", "/api/referral/me", std::move(answer));
    }
    // Nests the page as window, theme, navigator, page, then shows it without waiting for the
    // load. Call it once per fixture, as it makes a new theme and page each time.
    void open(QSize size = {1100, 900}, VantleBrightness brightness = VantleBrightness::Light)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        theme->setChild(navigator);
        // The last argument is what the login button calls. It only counts, so a test decides
        // itself when the user signs in.
        page = new ReferralRewardsPage(*session.controller,
                                       referrals,
                                       std::make_unique<ReferralPosterService>(*session.client),
                                       [this](QWidget *) { ++logins; });
        // Stands in for the save dialog: it notes the file name the page suggests and answers with
        // saveTo.
        page->setPosterSaveLocation([this](QString name) -> QCoro::Task<std::optional<QString>> {
            suggested.append(name);
            // A copy: the member must stay for the test to read.
            std::optional<QString> path = saveTo;
            co_return path;
        });
        navigator->push(AppRoute::page(page, u"referral"_s));
        window.resize(size);
        window.show();
    }
    // Waits for a summary with no load running. It also passes at once if a summary is there and
    // the next load has not begun, so tests often wait for the new page number first. On a timeout
    // the macro returns from this helper only, and the calling test goes on.
    void settle() const { QTRY_VERIFY(page->state().summary() && !page->state().isLoading()); }
    // Searches the page anew on every call and gives null when nothing matches. Tests look a
    // widget up again after a change instead of keeping an old pointer.
    template <class T> T *find(const QString &name) const { return page->findChild<T *>(name); }
    // An absent label and an empty one both give an empty string, so an isEmpty() check passes in
    // either case.
    QString text(const QString &name) const
    {
        QLabel *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    // Lists the pages in the order the server recorded them, so one comparison checks order,
    // number and repeats. A request without a page counts as 0.
    QList<int> pagesAsked() const
    {
        QList<int> pages;
        for (const RecordedRequest &request : session.service.requests("GET", "/api/referral/me"))
            pages.append(pageOf(request));
        return pages;
    }
    // Gives -1 when there is no summary or it has no pagination, a value no real page has.
    qint64 shownPage() const
    {
        const auto &summary = page->state().summary();
        return summary && summary->invitesPagination ? summary->invitesPagination->page : -1;
    }
    QString toast() const
    {
        return AppToast::current() ? AppToast::current()->message() : QString();
    }

    SessionFixture session;
    ManualClock clock;
    // The injected number source always returns 0xabcd, which makes the end of the idempotency key
    // predictable: "-abcd".
    ReferralService referrals{*session.client, clock, [] {
                                  return 0xabcdu;
                              }};
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = new AppNavigator;
    ReferralRewardsPage *page = nullptr;
    QStringList suggested;
    // Empty means that the user cancelled the save dialog.
    std::optional<QString> saveTo;
    int logins = 0;
};

// Counts calls on the server's threads.
struct Counter
{
    std::atomic<int> calls{0};
};

} // namespace

class TestReferralRewardsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signingInWhileOpenLoadsPageOne();
    void fewerPagesLoadTheLastPageAtOnce();
    void pageButtonsAskForTheirPage();
    void onlyTheNewestLoadApplies();
    void signingOutWhileALoadRuns();
    void anotherUserSigningIn();
    void switchingOrganisationKeepsTheSummary();
    void redemptionConfirmsAndReloadsTheSamePage();
    void redeemFailures_data();
    void redeemFailures();
    void redeemDisabledWithoutPoints();
    void loadFailures_data();
    void loadFailures();
    void laterFailureKeepsTheSummary();
    void emptySummaryShowsTheProgramMessage();
    void copyPutsTheLinkOnTheClipboard();
    void emptyLinkDisablesThePoster();
    void posterSavesAPngWhoseQrIsTheLink();
    void cancelledSaveIsNoFailure();
    void failedSaveOffersTryAgain();
    void cardsShowTheSummary();
    void capReachedShowsTheNotice();
    void breakpoints_data();
    void breakpoints();
    void accessibleActions();
    void pullToRefreshReloads();
    void posterButtonLabelIsWhole_data();
    void posterButtonLabelIsWhole();
    void screenshots_data();
    void screenshots();
};

void TestReferralRewardsPage::signingInWhileOpenLoadsPageOne()
{
    PageFixture f(false);
    f.open();
    QVERIFY(f.find<QWidget>(u"referral-login"_s));
    QCOMPARE(f.text(u"referral-login-message"_s), u"Login required"_s);
    QCOMPARE(f.text(u"referral-login-detail"_s),
             u"Share your workspace link, track invited accounts, and redeem earned credits."_s);
    QTest::mouseClick(f.button(u"referral-login-button"_s), Qt::LeftButton);
    QCOMPARE(f.logins, 1);
    // The login click only runs the callback, and while signed out the page must not ask for a
    // summary.
    QVERIFY(f.pagesAsked().isEmpty());
    // Signing in is enough: the open page has to notice it and load page 1 without being told.
    f.session.signIn();
    f.settle();
    QCOMPARE(f.pagesAsked(), QList<int>{1});
    QCOMPARE(f.session.service.requests("GET", "/api/referral/me")[0].queryValue(u"pageSize"),
             u"20"_s);
    QCOMPARE(f.page->state().summaryUserId(), std::optional(u"u1"_s));
    QTRY_VERIFY(f.find<QWidget>(u"referral-overview"_s));
}

void TestReferralRewardsPage::fewerPagesLoadTheLastPageAtOnce()
{
    PageFixture f;
    f.open();
    f.settle();
    QList<qint64> shown;
    // Notes the page on show at every change signal, so that a page shown only for a moment is
    // caught too. With the page as context object, the connection ends when the page does.
    QObject::connect(&f.page->state(), &ReferralRewardsPageState::changed, f.page, [&f, &shown] {
        if (f.page->state().summary())
            shown.append(f.shownPage());
    });
    f.answerWith([](const RecordedRequest &request) {
        // The invites shrank to three pages, whichever page is asked.
        return FakeResponse::json(summaryJson(pageOf(request), 3));
    });
    f.session.service.clearRequests();
    awaitTask(f.page->state().load(5));
    // The first answer says page 5 of 3, so the same load goes on to page 3 before it finishes.
    QCOMPARE(f.pagesAsked(), (QList<int>{5, 3}));
    QCOMPARE(f.shownPage(), 3);
    QVERIFY(!shown.contains(5));
    QVERIFY(!f.page->state().isLoading());
    // Page 3 starts at (3 - 1) * 20 + 1 = 41 and ends at the total, 45.
    QCOMPARE(f.text(u"referral-invite-page-range"_s), u"Showing 41-45 of 45"_s);
}

void TestReferralRewardsPage::pageButtonsAskForTheirPage()
{
    PageFixture f;
    f.open();
    f.settle();
    QVERIFY(!f.button(u"referral-invites-previous-page"_s)->isEnabled());
    QTest::mouseClick(f.button(u"referral-invites-next-page"_s), Qt::LeftButton);
    // The page number is awaited before settle(), which could otherwise pass on the old summary.
    QTRY_COMPARE(f.shownPage(), 2);
    f.settle();
    QCOMPARE(f.text(u"referral-invite-page-range"_s), u"Showing 21-40 of 45"_s);
    QTest::mouseClick(f.button(u"referral-invites-next-page"_s), Qt::LeftButton);
    QTRY_COMPARE(f.shownPage(), 3);
    f.settle();
    QVERIFY(!f.button(u"referral-invites-next-page"_s)->isEnabled());
    QTest::mouseClick(f.button(u"referral-invites-previous-page"_s), Qt::LeftButton);
    QTRY_COMPARE(f.shownPage(), 2);
    // The exact list shows that each click asks once, with no extra reload in between.
    QCOMPARE(f.pagesAsked(), (QList<int>{1, 2, 3, 2}));
}

void TestReferralRewardsPage::onlyTheNewestLoadApplies()
{
    PageFixture f;
    f.open();
    f.settle();
    f.answerWith([](const RecordedRequest &request) {
        const int page = pageOf(request);
        return FakeResponse::json(summaryJson(page)).withDelay(page == 2 ? 500 : 0);
    });
    // A QCoro task starts running when it is called, so the request for page 2 is under way before
    // page 3 is asked. Its answer is held back 500 ms and arrives last.
    QCoro::Task<> slow = f.page->state().load(2);
    // The refresh without a page asks for the page on show.
    awaitTask(f.page->state().load(3));
    QCOMPARE(f.shownPage(), 3);
    // Running the older load to its end proves that its late answer is dropped, and it leaves no
    // coroutine behind when the fixture goes away.
    awaitTask(std::move(slow));
    QCOMPARE(f.shownPage(), 3);
    QVERIFY(!f.page->state().isLoading());
}

void TestReferralRewardsPage::signingOutWhileALoadRuns()
{
    PageFixture f;
    f.open();
    f.settle();
    f.answerWith([](const RecordedRequest &request) {
        return FakeResponse::json(summaryJson(pageOf(request))).withDelay(400);
    });
    QCoro::Task<> loading = f.page->state().load(2);
    QVERIFY(f.page->state().isLoading());
    awaitTask(f.session.controller->signOut());
    // Signing out must clear the summary and the loading flag at once, without waiting for the
    // answer that is still 400 ms away.
    QVERIFY(!f.page->state().summary());
    QVERIFY(!f.page->state().isLoading());
    QTRY_VERIFY(f.find<QWidget>(u"referral-login"_s));
    // The same checks are repeated once the late answer has been handled, since that answer must
    // not bring the summary back.
    awaitTask(std::move(loading));
    QVERIFY(!f.page->state().summary());
    QVERIFY(!f.page->state().isLoading());
    QVERIFY(!f.page->state().summaryUserId());
    QVERIFY(f.find<QWidget>(u"referral-login"_s));
}

void TestReferralRewardsPage::anotherUserSigningIn()
{
    PageFixture f;
    f.open();
    f.settle();
    // Shared because std::function needs a copyable callable and an atomic cannot be copied; every
    // copy of the handler counts on the same number.
    auto calls = std::make_shared<Counter>();
    f.answerWith([calls](const RecordedRequest &request) {
        // The first user's reload is slow; the second user's answer names its link.
        const bool first = calls->calls++ == 0;
        return FakeResponse::json(summaryJson(pageOf(request),
                                              3,
                                              first ? u"https://a.invalid/first"_s
                                                    : u"https://a.invalid/second"_s))
            .withDelay(first ? 500 : 0);
    });
    f.session.service.clearRequests();
    QCoro::Task<> firstLoad = f.page->state().load(2);
    f.session.auth.addAccount(u"other@example.com"_s, u"other-pass"_s, u"u2"_s);
    // The profile now names u2, so the session takes on the second user's identity when the
    // sign-in reads it.
    f.session.service.route(
        "GET",
        "/api/auth/profile",
        FakeResponse::json(Json::parse(R"({"user": {"id": "u2", "email": "other@example.com"},
            "organizations": [{"org_id": "personal-2", "role": "owner",
                               "organization": {"name": "P", "account_type": "personal"}}]})")));
    // Signs in over the first user without signing out, while that user's reload is still waiting
    // for its answer.
    awaitTask(f.session.controller->signInWithPassword(
        u"other@example.com"_s, u"other-pass"_s, std::nullopt));
    QTRY_COMPARE(f.session.controller->user()->id, u"u2"_s);
    QTRY_COMPARE(f.page->state().summaryUserId(), std::optional(u"u2"_s));
    // Lets the first user's slow answer come in before the checks, which must still find the
    // second user's link.
    awaitTask(std::move(firstLoad));
    f.settle();
    QCOMPARE(f.page->state().summary()->referralUrl, u"https://a.invalid/second"_s);
    QCOMPARE(f.shownPage(), 1);
    // One reload for the first user, then page 1 for the second: the page position does not pass
    // from one user to the next.
    QCOMPARE(f.pagesAsked(), (QList<int>{2, 1}));
}

void TestReferralRewardsPage::switchingOrganisationKeepsTheSummary()
{
    PageFixture f;
    f.open();
    f.settle();
    const qsizetype asked = f.pagesAsked().size();
    awaitTask(f.session.controller->switchOrg(u"org-2"_s));
    // Allows a wrongly started reload to reach the server before the requests are counted. The
    // user stays the same, so the summary must too.
    QTest::qWait(100);
    QVERIFY(f.page->state().summary());
    QCOMPARE(f.pagesAsked().size(), asked);
}

void TestReferralRewardsPage::redemptionConfirmsAndReloadsTheSamePage()
{
    PageFixture f;
    f.open();
    f.settle();
    // Starts from page 2, because on page 1 a reload of the same page and a jump back to the start
    // would look alike.
    awaitTask(f.page->state().load(2));
    f.session.service.clearRequests();
    f.session.service.route("POST",
                            "/api/referral/redeem",
                            FakeResponse::json(Json::parse(R"({"redemption": {"points": 1500}})")));
    QTest::mouseClick(f.button(u"referral-redeem-button"_s), Qt::LeftButton);
    QTRY_VERIFY(!f.page->state().isRedeeming());
    f.settle();
    QCOMPARE(f.text(u"referral-redeem-message"_s), u"Redeemed 1,500 credits"_s);
    const QList<RecordedRequest> posts = f.session.service.requests("POST", "/api/referral/redeem");
    QCOMPARE(posts.size(), 1);
    // The whole available balance is redeemed in one post, here the 1500 points of the summary.
    QVERIFY(Json::parse(posts[0].body.toStdString()) == Json({{"points", 1500}}));
    // The key starts with the id of the referral code, "c1", and ends with the fixture's number in
    // hexadecimal. The part between them is left unchecked.
    QVERIFY(posts[0].header("idempotency-key").startsWith("referral-redeem-c1-"));
    QVERIFY(posts[0].header("idempotency-key").endsWith("-abcd"));
    QCOMPARE(f.pagesAsked(), QList<int>{2});
    QCOMPARE(f.shownPage(), 2);
    // The confirmation follows the language.
    f.window.setStrings(AppStrings::chinese());
    // Rebuilt from the amount in the new language, so the state has to keep the number and not a
    // finished sentence.
    QTRY_COMPARE(f.text(u"referral-redeem-message"_s),
                 AppStrings::chinese().redeemedReferralCredits(1500));
}

// A known status or error code decides the text and overrides the server's message. Any other
// failure shows that message, and an empty one falls back to a general sentence.
void TestReferralRewardsPage::redeemFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("403") << 403 << QByteArray(R"({"message": "Forbidden"})")
                         << u"Only organization admins can redeem referral credits."_s;
    QTest::newRow("admin code") << 400
                                << QByteArray(R"({"error": "referral_redeem_admin_required"})")
                                << u"Only organization admins can redeem referral credits."_s;
    QTest::newRow("409") << 409 << QByteArray(R"({"message": "Conflict"})")
                         << u"No available referral credits to redeem."_s;
    QTest::newRow("server message")
        << 500 << QByteArray(R"({"message": "Ledger locked"})") << u"Ledger locked"_s;
    QTest::newRow("empty message")
        << 500 << QByteArray(R"({"message": ""})") << u"Referral credit redemption failed"_s;
}

void TestReferralRewardsPage::redeemFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    PageFixture f;
    f.open();
    f.settle();
    f.session.service.route("POST",
                            "/api/referral/redeem",
                            FakeResponse::json(Json::parse(body.toStdString()), status));
    // Removes the first load from the record, so that the last check sees only what the failure
    // caused.
    f.session.service.clearRequests();
    QTest::mouseClick(f.button(u"referral-redeem-button"_s), Qt::LeftButton);
    QTRY_VERIFY(!f.page->state().isRedeeming());
    QTRY_COMPARE(f.text(u"referral-redeem-error"_s), shown);
    QVERIFY(f.text(u"referral-redeem-message"_s).isEmpty());
    // The balance stays at 1500 and the button stays enabled, so the user can try again.
    QCOMPARE(f.page->state().summary()->points.available, 1500);
    QVERIFY(f.button(u"referral-redeem-button"_s)->isEnabled());
    // A failure reloads nothing.
    QVERIFY(f.pagesAsked().isEmpty());
}

void TestReferralRewardsPage::redeemDisabledWithoutPoints()
{
    PageFixture f;
    f.answerWith([](const RecordedRequest &request) {
        return FakeResponse::json(summaryJson(pageOf(request), 3, kLink, 0));
    });
    f.open();
    f.settle();
    QVERIFY(!f.button(u"referral-redeem-button"_s)->isEnabled());
    // Calls the state directly, past the disabled button, since the state must refuse a zero
    // balance by itself.
    awaitTask(f.page->state().redeem());
    QVERIFY(f.session.service.requests("POST", "/api/referral/redeem").isEmpty());
}

// A 404 and the "unavailable" code lead to the same text whatever the message says; other failures
// show the server's own message.
void TestReferralRewardsPage::loadFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("404") << 404 << QByteArray(R"({"message": "Not here"})")
                         << u"Referral dashboard unavailable"_s;
    QTest::newRow("unavailable code")
        << 400 << QByteArray(R"({"error": "referral_program_unavailable"})")
        << u"Referral dashboard unavailable"_s;
    QTest::newRow("other") << 500 << QByteArray(R"({"message": "Server down"})")
                           << u"Server down"_s;
}

void TestReferralRewardsPage::loadFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    PageFixture f;
    // Set before open(), so the very first load fails. With no summary to keep, the page shows its
    // full error view.
    f.answerWith([status, body](const RecordedRequest &) {
        return FakeResponse::json(Json::parse(body.toStdString()), status);
    });
    f.open();
    // settle() would not do here, because it waits for a summary that never comes.
    QTRY_VERIFY(!f.page->state().isLoading());
    QTRY_VERIFY(f.find<QWidget>(u"referral-error"_s));
    QCOMPARE(f.text(u"referral-error-message"_s), shown);
    QCOMPARE(f.button(u"referral-error-button"_s)->text(), u"Retry"_s);
    // The server recovers before Retry is clicked, and the same page must then get from the error
    // to the overview.
    f.answerWith([](const RecordedRequest &request) {
        return FakeResponse::json(summaryJson(std::max(1, pageOf(request))));
    });
    QTest::mouseClick(f.button(u"referral-error-button"_s), Qt::LeftButton);
    f.settle();
    QTRY_VERIFY(f.find<QWidget>(u"referral-overview"_s));
}

void TestReferralRewardsPage::laterFailureKeepsTheSummary()
{
    PageFixture f;
    f.open();
    f.settle();
    f.answerWith([](const RecordedRequest &) {
        return FakeResponse::json({{"message", "Server down"}}, 500);
    });
    // A summary is already on show, so this failure appears beside the page buttons while page 1
    // stays in place.
    QTest::mouseClick(f.button(u"referral-invites-next-page"_s), Qt::LeftButton);
    QTRY_VERIFY(!f.page->state().isLoading());
    QTRY_COMPARE(f.text(u"referral-invite-pagination-error"_s), u"Server down"_s);
    QCOMPARE(f.shownPage(), 1);
    QVERIFY(f.find<QWidget>(u"referral-overview"_s));
}

void TestReferralRewardsPage::emptySummaryShowsTheProgramMessage()
{
    PageFixture f;
    f.answerWith([](const RecordedRequest &) { return FakeResponse::text(QString(), 200); });
    f.open();
    f.settle();
    // An empty answer is a summary with nothing in it: no link, no invites, one page.
    QCOMPARE(f.text(u"referral-invites-empty"_s), u"No referred accounts yet."_s);
    QCOMPARE(f.text(u"referral-invite-page-range"_s), u"Showing 0-0 of 0"_s);
    QVERIFY(!f.button(u"referral-invites-previous-page"_s)->isEnabled());
    QVERIFY(!f.button(u"referral-invites-next-page"_s)->isEnabled());
    // Without a cap there is no limit to divide by, and the percentage below stays at 0.
    QCOMPARE(f.text(u"referral-cap-usage"_s), u"0 credits used of No cap"_s);
    QCOMPARE(f.text(u"referral-cap-percent"_s), u"0%"_s);
    f.window.setStrings(AppStrings::chinese());
    QTRY_COMPARE(f.text(u"referral-invite-page-range"_s),
                 AppStrings::chinese().referralInvitePaginationRange(0, 0, 0));
}

void TestReferralRewardsPage::copyPutsTheLinkOnTheClipboard()
{
    PageFixture f;
    f.open();
    f.settle();
    // A known text first: an earlier test may have left the same link on the clipboard, and the
    // comparison would then pass without a copy.
    QGuiApplication::clipboard()->setText(u"before"_s);
    QPushButton *copy = f.button(u"referral-copy-link"_s);
    QCOMPARE(copy->text(), u"Copy link"_s);
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), kLink);
    QTRY_COMPARE(f.button(u"referral-copy-link"_s)->text(), u"Copied"_s);
    // It stays so across reloads.
    awaitTask(f.page->state().load(2));
    QCOMPARE(f.button(u"referral-copy-link"_s)->text(), u"Copied"_s);
    QVERIFY(f.button(u"referral-copy-link"_s)->isEnabled());
}

void TestReferralRewardsPage::emptyLinkDisablesThePoster()
{
    PageFixture f;
    f.answerWith([](const RecordedRequest &request) {
        return FakeResponse::json(summaryJson(std::max(1, pageOf(request)), 3, QString()));
    });
    f.open();
    f.settle();
    QVERIFY(!f.button(u"referral-download-poster"_s)->isEnabled());
    // Goes to the state directly, so an empty link must be refused there as well as by the
    // disabled button.
    awaitTask(f.page->state().savePromotionPoster(AppStrings::english(), {}));
    QVERIFY(f.suggested.isEmpty());
    QGuiApplication::clipboard()->setText(u"before"_s);
    // The copy button does still act on an empty link: the clipboard goes from "before" to empty.
    QTest::mouseClick(f.button(u"referral-copy-link"_s), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestReferralRewardsPage::posterSavesAPngWhoseQrIsTheLink()
{
    PageFixture f;
    f.open();
    f.settle();
    QTemporaryDir dir;
    f.saveTo = dir.filePath(u"poster.png"_s);
    QCOMPARE(f.button(u"referral-download-poster"_s)->text(), u"Download poster"_s);
    QTest::mouseClick(f.button(u"referral-download-poster"_s), Qt::LeftButton);
    // The flag must be set by the time the click returns, before any waiting.
    QVERIFY(f.page->state().isGeneratingPoster());
    QTRY_VERIFY(f.page->state().isGeneratingPoster() || f.button(u"referral-download-poster"_s));
    // Building and writing the poster can take longer than the usual five seconds of QTRY_VERIFY,
    // hence the 20-second limit here and in the other poster tests.
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->state().isGeneratingPoster(), 20000);
    // The space and the slash of "AB 12/x" both become dashes, so the suggested name cannot be
    // read as a folder and a file.
    QCOMPARE(f.suggested, QStringList{u"referral-AB-12-x-poster.png"_s});
    QCOMPARE(f.toast(), u"Promotion poster saved."_s);
    QCOMPARE(AppToast::current()->tone(), AppToastTone::success);
    QFile file(*f.saveTo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads the code back from the bytes on disk, which checks drawing, PNG encoding and saving
    // together.
    QCOMPARE(ReferralPosterImageTools::decodeQr(file.readAll()), kLink);
    QVERIFY(!f.page->state().posterFailed());
}

void TestReferralRewardsPage::cancelledSaveIsNoFailure()
{
    PageFixture f;
    f.open();
    f.settle();
    f.saveTo.reset();
    QTest::mouseClick(f.button(u"referral-download-poster"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->state().isGeneratingPoster(), 20000);
    // The location was asked for once, so the poster got as far as the dialog and it was the
    // cancel that ended it.
    QCOMPARE(f.suggested.size(), 1);
    QVERIFY(f.toast().isEmpty());
    QVERIFY(!f.page->state().posterFailed());
    QCOMPARE(f.button(u"referral-download-poster"_s)->text(), u"Download poster"_s);
}

void TestReferralRewardsPage::failedSaveOffersTryAgain()
{
    PageFixture f;
    f.open();
    f.settle();
    // Below a plain file no folder can be made: the write fails.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.saveTo = dir.filePath(u"file/poster.png"_s);
    QTest::mouseClick(f.button(u"referral-download-poster"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->state().isGeneratingPoster(), 20000);
    QVERIFY(f.page->state().posterFailed());
    QCOMPARE(f.toast(), u"Could not generate the promotion poster. Please try again."_s);
    QCOMPARE(AppToast::current()->tone(), AppToastTone::error);
    // A failed save differs from a cancelled one in three ways: an error toast, the failure flag
    // and a button that now offers another attempt.
    QTRY_COMPARE(f.button(u"referral-download-poster"_s)->text(), u"Try again"_s);
    QVERIFY(f.button(u"referral-download-poster"_s)->isEnabled());
}

void TestReferralRewardsPage::cardsShowTheSummary()
{
    PageFixture f;
    f.open();
    f.settle();
    QCOMPARE(f.text(u"referral-link"_s), kLink);
    QCOMPARE(f.text(u"referral-offer-line"_s),
             u"Referred users receive 12.5% off their first month on eligible monthly plans."_s);
    QCOMPARE(f.text(u"referral-reward-line"_s), u"Reward: 7.25% of the first paid subscription"_s);
    QCOMPARE(f.text(u"referral-offer-value"_s), u"12.5%"_s);
    QCOMPARE(f.text(u"referral-metric-available-value"_s), u"1,500"_s);
    QCOMPARE(f.text(u"referral-metric-pending-value"_s), u"320"_s);
    QCOMPARE(f.text(u"referral-metric-redeemed-value"_s), u"4,200"_s);
    // Counts every invite from the pagination total, not the 20 rows on this page.
    QCOMPARE(f.text(u"referral-metric-invited-value"_s), u"45"_s);
    // Credits are a hundred to the dollar: 12.5 used gives 1,250, the limit of 50 gives 5,000, and
    // the 37.5 left gives 3,750. The percentage is 12.5 / 50 = 25%.
    QCOMPARE(f.text(u"referral-cap-usage"_s), u"1,250 credits used of 5,000 credits"_s);
    QCOMPARE(f.text(u"referral-cap-remaining"_s), u"3,750 credits remaining"_s);
    QCOMPARE(f.text(u"referral-cap-percent"_s), u"25%"_s);
    QVERIFY(!f.find<QWidget>(u"referral-cap-reached"_s));
    QCOMPARE(f.text(u"referral-invite-p1-0-title"_s), u"user-p1-0"_s);
    QCOMPARE(f.text(u"referral-invite-p1-0-status"_s), u"Processing"_s);
    QCOMPARE(f.text(u"referral-invite-p1-1-status"_s), u"Rewarded"_s);
    QCOMPARE(f.text(u"referral-invite-p1-3-points"_s), u"3"_s);
    // The summary carries no dates, so each of the three shows a dash.
    QCOMPARE(f.text(u"referral-invite-p1-0-dates"_s),
             u"Signup date: - - Paid date: - - Available date: -"_s);
    auto *preview = f.find<ReferralQrPreview>(u"referral-qr-preview"_s);
    QVERIFY(preview);
    QCOMPARE(preview->url(), kLink);
    QCOMPARE(preview->accessibleName(), u"Referral link QR code"_s);
    QVERIFY(f.find<QWidget>(u"referral-promotion-poster"_s));
}

void TestReferralRewardsPage::capReachedShowsTheNotice()
{
    PageFixture f;
    f.answerWith([](const RecordedRequest &) {
        Json summary = summaryJson(1);
        // Replaces the whole cap, so remainingUsd is gone too. Usage of 60 against 50 would be
        // 120%, but the page shows at most 100%. The flag in snake case must be understood beside
        // the camel-case fields.
        summary["cap"] = {{"usedUsd", 60}, {"limitUsd", 50}, {"is_reached", true}};
        return FakeResponse::json(summary);
    });
    f.open();
    f.settle();
    QCOMPARE(f.text(u"referral-cap-reached-message"_s),
             u"Rewards have reached the user-level credit cap for this referral program."_s);
    QCOMPARE(f.text(u"referral-cap-percent"_s), u"100%"_s);
    QVERIFY(!f.find<QLabel>(u"referral-cap-remaining"_s));
}

void TestReferralRewardsPage::breakpoints_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 1.2") << 1.2;
}

void TestReferralRewardsPage::breakpoints()
{
    QFETCH(qreal, scale);
    // Set before the window is built, so the page is laid out with this scale from the start.
    VantleTextScaleBoundary::setSystemTextScaleOverride(scale);
    PageFixture f;
    f.open();
    f.settle();
    QTRY_VERIFY(f.find<QWidget>(u"referral-overview"_s));
    QCOMPARE(VantleTextScaleBoundary::of(f.page), scale);
    // Applies a width straight to one box's layout, with the height that layout asks for. The
    // children move at once, so single pixels can be tested without resizing the window.
    const auto place = [](QWidget *box, int width) {
        box->layout()->setGeometry(QRect(0, 0, width, box->layout()->heightForWidth(width)));
    };
    // Breakpoints grow with the text scale: 760 becomes 912 at 1.2. Rounding up gives the first
    // whole pixel that counts as wide, and one pixel less must give the narrow form.
    const auto at = [](int breakpoint, qreal factor) {
        return int(std::ceil(breakpoint * factor));
    };

    QWidget *overview = f.find<QWidget>(u"referral-overview"_s);
    QWidget *link = f.find<QWidget>(u"referral-link-card"_s);
    QWidget *poster = f.find<QWidget>(u"referral-promotion-poster"_s);
    QWidget *points = f.find<QWidget>(u"referral-points"_s);
    place(overview, at(760, scale));
    QCOMPARE(poster->width(), 360);
    QCOMPARE(poster->x(), link->width() + 16);
    QCOMPARE(points->x(), 0);
    // In the wide form the points sit 12 below the link card itself, however tall the poster
    // beside it is.
    QCOMPARE(points->y(), link->height() + 12);
    // One pixel narrower, the three stack in a single column: link, poster, points, each 12 below
    // the one before.
    place(overview, at(760, scale) - 1);
    QCOMPARE(poster->x(), 0);
    QCOMPARE(poster->y(), link->height() + 12);
    QCOMPARE(points->y(), poster->y() + poster->height() + 12);

    QWidget *row = f.find<QWidget>(u"referral-link-row"_s);
    QWidget *box = f.find<QWidget>(u"referral-link-box"_s);
    QWidget *copy = f.button(u"referral-copy-link"_s);
    place(row, at(520, scale));
    QVERIFY(copy->x() > box->x() + box->width());
    place(row, at(520, scale) - 1);
    QCOMPARE(copy->y(), box->height() + 12);
    QCOMPARE(copy->width(), at(520, scale) - 1);

    QWidget *grid = f.find<QWidget>(u"referral-metrics"_s);
    const QStringList metrics{u"referral-metric-available"_s,
                              u"referral-metric-pending"_s,
                              u"referral-metric-redeemed"_s,
                              u"referral-metric-invited"_s};
    // Counts different left edges, which equals the number of columns as long as the cards in a
    // column line up.
    const auto columns = [&f, &metrics] {
        QSet<int> lefts;
        for (const QString &name : metrics)
            lefts.insert(f.find<QWidget>(name)->x());
        return lefts.size();
    };
    const int four = at(840, scale);
    place(grid, four);
    QCOMPARE(columns(), 4);
    // Four columns have three gaps of 12: at 840 each card is (840 - 36) / 4 = 201 wide.
    QCOMPARE(f.find<QWidget>(metrics[0])->width(), (four - 3 * 12) / 4);
    place(grid, four - 1);
    QCOMPARE(columns(), 2);
    // Two columns have one gap: at 839 each card is (839 - 12) / 2 = 413, rounded down.
    QCOMPARE(f.find<QWidget>(metrics[0])->width(), (four - 1 - 12) / 2);
    place(grid, at(320, scale));
    QCOMPARE(columns(), 2);
    place(grid, at(320, scale) - 1);
    QCOMPARE(columns(), 1);
    QCOMPARE(f.find<QWidget>(metrics[0])->width(), at(320, scale) - 1);

    QWidget *pagination = f.find<QWidget>(u"referral-invite-pagination"_s);
    QWidget *range = f.find<QWidget>(u"referral-invite-page-range"_s);
    QWidget *buttons = f.find<QWidget>(u"referral-invite-page-buttons"_s);
    place(pagination, at(420, scale));
    QVERIFY(buttons->x() > range->x());
    // Buttons that start above the lower edge of the range text share its row; in the narrow form
    // they must start at or below that edge.
    QVERIFY(buttons->y() < range->y() + range->height());
    place(pagination, at(420, scale) - 1);
    QVERIFY(buttons->y() >= range->y() + range->height());
    // The scale override is static and outlives the fixture, so it is handed back for the tests
    // that follow.
    VantleTextScaleBoundary::setSystemTextScaleOverride(std::nullopt);
}

void TestReferralRewardsPage::accessibleActions()
{
    PageFixture f;
    f.open();
    f.settle();
    f.session.service.route("POST",
                            "/api/referral/redeem",
                            FakeResponse::json(Json::parse(R"({"redemption": {"points": 1500}})")));
    QTemporaryDir dir;
    f.saveTo = dir.filePath(u"a11y.png"_s);
    QGuiApplication::clipboard()->setText(u"before"_s);
    // Triggers the buttons through their accessibility action, as a screen reader would, instead
    // of a mouse click.
    QVERIFY(ButtonDrive::drive(f.button(u"referral-copy-link"_s), u"press action"_s));
    // A press action clicks after the button's short animation.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), kLink);
    QVERIFY(ButtonDrive::drive(f.button(u"referral-invites-next-page"_s), u"press action"_s));
    QTRY_COMPARE(f.shownPage(), 2);
    f.settle();
    QVERIFY(ButtonDrive::drive(f.button(u"referral-redeem-button"_s), u"press action"_s));
    QTRY_COMPARE(f.text(u"referral-redeem-message"_s), u"Redeemed 1,500 credits"_s);
    // Lets the reload that follows the redemption finish before the poster is started.
    f.settle();
    QVERIFY(ButtonDrive::drive(f.button(u"referral-download-poster"_s), u"press action"_s));
    // The file can exist before the page has reported success, so the toast is awaited separately.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(*f.saveTo), 20000);
    QTRY_COMPARE(f.toast(), u"Promotion poster saved."_s);
    // The buttons with their own content name themselves for readers.
    QCOMPARE(QAccessible::queryAccessibleInterface(f.button(u"referral-redeem-button"_s))
                 ->text(QAccessible::Name),
             u"Redeem available credits"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(f.find<QWidget>(u"referral-qr-preview"_s))
                 ->text(QAccessible::Name),
             u"Referral link QR code"_s);
}

void TestReferralRewardsPage::pullToRefreshReloads()
{
    PageFixture f;
    f.open();
    f.settle();
    // On page 2 a refresh that wrongly went back to page 1 would show up in the pages asked.
    awaitTask(f.page->state().load(2));
    f.session.service.clearRequests();
    auto *pull = f.find<PullToRefresh>(u"referral-pull"_s);
    QVERIFY(pull);
    QVERIFY(pull->refresh());
    QTRY_COMPARE(f.pagesAsked(), QList<int>{2});
    // Lets the reload end before the fixture is destroyed.
    f.settle();
}

// Four single rows and 2 themes * 2 languages * 3 sizes = 12 more make 16 pictures. An empty
// organisation means a signed-out page.
void TestReferralRewardsPage::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("org");
    QTest::newRow("light-en-team-404")
        << false << false << QSize(900, 700) << u"org-kestrel-team"_s;
    QTest::newRow("dark-zh-team-404") << true << true << QSize(900, 700) << u"org-kestrel-team"_s;
    QTest::newRow("light-en-signed-out") << false << false << QSize(900, 700) << QString();
    QTest::newRow("dark-zh-signed-out") << true << true << QSize(900, 700) << QString();
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            for (const QSize size : {QSize(1200, 1500), QSize(900, 1500), QSize(640, 2300)}) {
                // 1200 gives "wide", 900 "medium" and 640 "narrow". The row's name later becomes
                // the file name, so the names have to differ.
                const QByteArray width = size.width() > 1000  ? "wide"
                                         : size.width() > 800 ? "medium"
                                                              : "narrow";
                const QByteArray tag = QByteArray(dark ? "dark" : "light") + "-" +
                                       (chinese ? "zh" : "en") + "-" + width;
                QTest::newRow(tag.constData()) << dark << chinese << size << u"personal-1"_s;
            }
        }
    }
}

void TestReferralRewardsPage::posterButtonLabelIsWhole_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("width");
    // Two languages at four widths give 8 rows, since the label's length changes with the language
    // and the room for it with the width.
    for (const bool chinese : {false, true}) {
        for (const int width : {640, 760, 900, 1200}) {
            const QByteArray tag = QByteArray(chinese ? "zh " : "en ") + QByteArray::number(width);
            QTest::newRow(tag.constData()) << chinese << width;
        }
    }
}

void TestReferralRewardsPage::posterButtonLabelIsWhole()
{
    QFETCH(bool, chinese);
    QFETCH(int, width);
    PageFixture f(true, chinese ? AppStrings::chinese() : AppStrings::english());
    f.open({width, 1400});
    f.settle();
    QTRY_VERIFY(f.button(u"referral-download-poster"_s));
    QPushButton *button = f.button(u"referral-download-poster"_s);
    QTRY_VERIFY(button->isVisible());
    // A button narrower than its size hint would cut its label. On a failure both widths are
    // printed.
    QVERIFY2(button->width() >= button->sizeHint().width(),
             qPrintable(u"%1 < %2"_s.arg(button->width()).arg(button->sizeHint().width())));
}

void TestReferralRewardsPage::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    QFETCH(QSize, size);
    QFETCH(QString, org);
    // Writes pictures for a person to look at and compares nothing, so it runs only when a folder
    // is named.
    if (qEnvironmentVariableIsEmpty("KESTRIN_REFERRAL_SHOTS"))
        QSKIP("Set KESTRIN_REFERRAL_SHOTS to a folder to write the page's screenshots.");
    PageFixture f(!org.isEmpty(), chinese ? AppStrings::chinese() : AppStrings::english());
    // The development service's workspaces, as make run shows them.
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    // Registered before open(), so the first load is already answered from the development data
    // instead of the fixture's summary.
    registerReferralDevService(f.session.service, fixtures.area(u"referral"_s));
    if (!org.isEmpty())
        awaitTask(f.session.controller->switchOrg(org));
    f.open(size, dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // Waits for the load to end rather than for a summary, because a row whose load fails would
    // never satisfy settle().
    if (!org.isEmpty())
        QTRY_VERIFY(!f.page->state().isLoading());
    // Gives late layout and painting time to finish, also on the signed-out pages, where no load
    // is awaited.
    QTest::qWait(200);
    const QString folder = qEnvironmentVariable("KESTRIN_REFERRAL_SHOTS");
    QDir().mkpath(folder);
    // The row's name keeps the pictures apart within the one folder.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(f.window.grab().save(folder + u"/page-"_s + tag + u".png"_s));
    // The end of the invite list, below the window's fold.
    if (QWidget *pagination = f.find<QWidget>(u"referral-invite-pagination"_s))
        QVERIFY(pagination->parentWidget()->grab().save(folder + u"/invites-"_s + tag + u".png"_s));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestReferralRewardsPage)
#include "tst_referral_rewards_page.moc"
