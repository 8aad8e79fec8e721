/*
 * Runs the member quotas page against a fake service and checks what it shows, requests and opens.
 * PageFixture signs in, selects an organisation and sets the replies; open() then builds the page,
 * whose state loads the quota and the members into one snapshot. Loading is asynchronous, so tests
 * wait for the snapshot, the error or the row count before reading labels and card contents.
 * Replies must be set before the load they are meant for, and requests are counted from the end of
 * the fixture's setup.
 */
#include "features/account/member_quota_card_delegate.h"
#include "features/account/member_quota_dialog.h"
#include "features/account/member_quota_list_model.h"
#include "features/account/member_quotas_page.h"
#include "features/account/member_quotas_page_state.h"
#include "features/account/org_management_service.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Tone = MemberQuotaCardContent::Tone;

namespace {

// The identity keys are written after the extra JSON is parsed, so they win over any given there.
// The extra text must be a JSON object; "{}" gives a member without usage or limits.
Json member(const char *id, const char *extra)
{
    Json json = Json::parse(extra);
    json["userId"] = id;
    json["display_name"] = std::string("Member ") + id;
    return json;
}

// A signed-in administrator of "org-1" with the quota routes set, and the page in a scope.
struct PageFixture
{
    explicit PageFixture(bool signIn = true)
    {
        // Memberships have to be in place before the sign-in, because the switch to "org-1"
        // afterwards relies on them.
        session.setMemberships(
            Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s, u"admin"_s),
                         SessionFixture::membership(u"org-1"_s, u"organization"_s, u"admin"_s)}));
        if (signIn) {
            session.signIn();
            awaitTask(session.controller->switchOrg(u"org-1"_s));
        } else {
            // Without a sign-in the session is only initialised, which leaves the page in its
            // signed-out form.
            session.initialize();
        }
        setQuota(FakeResponse::json(Json::parse(
            R"({"cycle": {"cycleStart": "2026-12-01", "cycleEnd": "2026-12-31"},
                "usedUsd": 12.5, "totalUsd": 100})")));
        setMembers(Json::array());
        // Signing in and switching make requests of their own; dropping them here lets each test
        // count just what follows.
        session.service.clearRequests();
    }

    // Setting a route again changes the reply for later requests, which is how tests turn a
    // failure into a success or the reverse.
    void setQuota(const FakeResponse &response)
    {
        session.service.route("GET", "/api/org/quota", response);
    }
    void setMembers(const Json &members)
    {
        session.service.route(
            "GET", "/api/org/members", FakeResponse::json({{"members", members}}));
    }

    // Opening again replaces the scope held here, and page then points to the newest page. The
    // callback counts requests to sign in rather than opening anything.
    MemberQuotasPage *open(const AppStrings &strings = AppStrings::english())
    {
        scope = std::make_unique<AppStringsScope>(strings);
        page = new MemberQuotasPage(*session.controller, organizations, [this] { ++signIns; });
        scope->setChild(page);
        scope->resize(720, 900);
        scope->show();
        return page;
    }

    qsizetype requestsFor(const char *method, const char *path) const
    {
        return session.service.requests(method, path).size();
    }

    // The order matters twice: organizations is built from the session's client, and scope,
    // destroyed before both, takes the widgets down while the controller they use still exists.
    SessionFixture session;
    OrgManagementService organizations{*session.client};
    std::unique_ptr<AppStringsScope> scope;
    MemberQuotasPage *page = nullptr;
    int signIns = 0;
};

// Card texts are not labels that could be looked up by name, so they are read from the delegate
// that lays out the rows.
MemberQuotaCardContent contentOfRow(MemberQuotasPage *page, int row)
{
    return page->cardDelegate()->contentOf(page->memberList()->model()->index(row, 0));
}

} // namespace

class TestMemberQuotasPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsOnlyTheSignIn();
    void showsTheQuotaAndMembers();
    void showsTheQuotaInChinese();
    void quotaWithoutFiguresOrCycle();
    void barColours_data();
    void barColours();
    void usageRowsReadDashesAndNoCap();
    void personalWorkspaceHidesTags();
    void refusalShowsTheWholeError();
    void failedReloadKeepsTheSnapshot();
    void switchThenSaveSendsNoPatch();
    void dismissalDuringASaveStillReloads();
    void cardButtonsOpenTheirDialogsByMouse();
    void keyboardOpensTheDialogs();
};

void TestMemberQuotasPage::signedOutShowsOnlyTheSignIn()
{
    PageFixture fixture(false);
    fixture.open();
    auto *login = fixture.page->findChild<QPushButton *>(u"org-login-required-button"_s);
    QVERIFY(login && login->isVisible());
    QCOMPARE(login->text(), u"Login"_s);
    QTest::mouseClick(login, Qt::LeftButton);
    QCOMPARE(fixture.signIns, 1);
    // Running the event loop for a moment gives an unwanted request time to arrive; checking for
    // zero straight away would prove little.
    QTest::qWait(50);
    QCOMPARE(fixture.requestsFor("GET", "/api/org/quota"), 0);
    QCOMPARE(fixture.requestsFor("GET", "/api/org/members"), 0);
}

void TestMemberQuotasPage::showsTheQuotaAndMembers()
{
    PageFixture fixture;
    fixture.setMembers(Json::array(
        {member("u1", R"({"role": "admin", "usedUsd": 12.345})"), member("u2", R"({})")}));
    fixture.open();
    QTRY_VERIFY(fixture.page->state().snapshot().has_value());
    QCOMPARE(fixture.page->appBar()->title(), u"Member quotas"_s);
    // The fixture's dollars become credits at 100 to one: 12.5 of 100 gives 1,250 of 10,000.
    QCOMPARE(fixture.page->findChild<QLabel *>(u"member-quotas-org-figures"_s)->text(),
             u"1,250 / 10,000 credits"_s);
    QCOMPARE(fixture.page->findChild<QLabel *>(u"member-quotas-org-cycle"_s)->text(),
             u"Cycle 2026-12-01 to 2026-12-31"_s);
    QCOMPARE(fixture.page->memberList()->model()->rowCount(), 2);
    // 12.345 dollars are 1,234.5 credits, and the missing quota reads as no cap, not as a cap of
    // zero.
    QCOMPARE(contentOfRow(fixture.page, 0).llm.amounts, u"1,234.5 credits / No cap"_s);
    QCOMPARE(contentOfRow(fixture.page, 0).role, u"admin"_s);
    QVERIFY(fixture.page->findChild<QLabel *>(u"member-quotas-empty"_s)->isHidden());
    // Requests name the current organisation in this header, so the fixture's switch to "org-1"
    // must show up here.
    QCOMPARE(fixture.session.service.lastRequest().header("x-org-id"), QByteArray("org-1"));
}

void TestMemberQuotasPage::showsTheQuotaInChinese()
{
    PageFixture fixture;
    fixture.open(AppStrings::chinese());
    QTRY_VERIFY(fixture.page->state().snapshot().has_value());
    QCOMPARE(fixture.page->findChild<QLabel *>(u"member-quotas-org-figures"_s)->text(),
             u"1,250 / 10,000 积分"_s);
    // The fixture's member list is empty by default, so the notice for an empty list is expected.
    QVERIFY(!fixture.page->findChild<QLabel *>(u"member-quotas-empty"_s)->isHidden());
}

void TestMemberQuotasPage::quotaWithoutFiguresOrCycle()
{
    PageFixture fixture;
    // A used amount without a total is still a successful load. The figures are hidden instead of
    // showing half a pair, and the missing cycle gets its own sentence.
    fixture.setQuota(FakeResponse::json({{"usedUsd", 3}}));
    fixture.open();
    QTRY_VERIFY(fixture.page->state().snapshot().has_value());
    QVERIFY(fixture.page->findChild<QLabel *>(u"member-quotas-org-figures"_s)->isHidden());
    QCOMPARE(fixture.page->findChild<QLabel *>(u"member-quotas-org-cycle"_s)->text(),
             u"No quota cycle available."_s);
    QCOMPARE(fixture.page->findChild<QLabel *>(u"member-quotas-org-title"_s)->text(),
             u"Organization quota"_s);
}

void TestMemberQuotasPage::barColours_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<double>("fraction");

    // The tone follows the exact percentage and the text the rounded one. At 79.5 the text already
    // says 80%, yet the bar stays primary because 79.5 is below the default threshold of 80.
    QTest::newRow("under the default threshold")
        << QByteArray(R"({"pct": 79.5})") << int(Tone::primary) << u"80%"_s << 0.795;
    QTest::newRow("at the threshold")
        << QByteArray(R"({"pct": 80})") << int(Tone::tertiary) << u"80%"_s << 0.8;
    // This reads 100% but is not an error, since 99.6 has not reached 100.
    QTest::newRow("just under 100")
        << QByteArray(R"({"pct": 99.6})") << int(Tone::tertiary) << u"100%"_s << 0.996;
    QTest::newRow("at 100") << QByteArray(R"({"pct": 100})") << int(Tone::error) << u"100%"_s
                            << 1.0;
    // The bar's fraction stops at 1.0 while the text keeps the real 150%.
    QTest::newRow("over 100") << QByteArray(R"({"pct": 150})") << int(Tone::error) << u"150%"_s
                              << 1.0;
    // A member's own threshold replaces the default, and reaching it exactly is enough: 50 against
    // 50 gives the tertiary tone.
    QTest::newRow("own threshold")
        << QByteArray(R"({"pct": 50, "config": {"alertThresholdPct": 50}})") << int(Tone::tertiary)
        << u"50%"_s << 0.5;
    // 12.5 becomes 13; rounding halves to the even number would give 12.
    QTest::newRow("half rounds away from zero")
        << QByteArray(R"({"pct": 12.5})") << int(Tone::primary) << u"13%"_s << 0.125;
}

void TestMemberQuotasPage::barColours()
{
    QFETCH(QByteArray, extra);
    QFETCH(int, tone);
    QFETCH(QString, percent);
    QFETCH(double, fraction);
    PageFixture fixture;
    fixture.setMembers(Json::array({member("u1", extra.constData())}));
    fixture.open();
    QTRY_COMPARE(fixture.page->memberList()->model()->rowCount(), 1);
    const MemberQuotaCardContent content = contentOfRow(fixture.page, 0);
    QCOMPARE(int(content.llm.tone), tone);
    QCOMPARE(content.llm.percentText, percent);
    // The fraction is optional and has to be present before it is dereferenced below.
    QVERIFY(content.llm.fraction);
    // QCOMPARE compares doubles with a relative tolerance, so the division of the percentage by
    // 100 need not be exact.
    QCOMPARE(*content.llm.fraction, fraction);
}

void TestMemberQuotasPage::usageRowsReadDashesAndNoCap()
{
    PageFixture fixture;
    fixture.setMembers(Json::array(
        {member("u1", R"({"usedUsd": 0, "computeUsd": 0})"),
         member("u2",
                R"({"computeUsd": 1.5, "config": {"computeQuotaUsd": 10, "quotaUsd": 2}})")}));
    fixture.open();
    QTRY_COMPARE(fixture.page->memberList()->model()->rowCount(), 2);
    const MemberQuotaCardContent bare = contentOfRow(fixture.page, 0);
    // A zero reads differently in the two rows: LLM usage shows "0 credits", compute usage shows a
    // dash.
    QCOMPARE(bare.llm.amounts, u"0 credits / No cap"_s);
    QCOMPARE(bare.compute.amounts, u"— / No cap"_s);
    // No percentage was sent, so there is no bar to draw and a dash stands in for the figure.
    QVERIFY(!bare.llm.fraction);
    QCOMPARE(bare.llm.percentText, u"—"_s);
    QCOMPARE(bare.statusText, u"Active"_s);
    QVERIFY(!bare.compute.explanation.isEmpty());
    const MemberQuotaCardContent limited = contentOfRow(fixture.page, 1);
    // 1.5 of 10 dollars gives 150 of 1,000 credits. The LLM row below has a quota but no usage in
    // the reply, and the missing usage counts as 0.
    QCOMPARE(limited.compute.amounts, u"150 credits / 1,000 credits"_s);
    QCOMPARE(limited.llm.amounts, u"0 credits / 200 credits"_s);
}

void TestMemberQuotasPage::personalWorkspaceHidesTags()
{
    PageFixture fixture;
    // The switch comes before open(), so the page starts in the personal workspace and takes its
    // titles from there.
    awaitTask(fixture.session.controller->switchOrg(u"personal-1"_s));
    fixture.setMembers(
        Json::array({member("u1", R"({"config": {"tags": ["a", "b"], "status": "frozen"}})")}));
    fixture.open();
    QTRY_COMPARE(fixture.page->memberList()->model()->rowCount(), 1);
    QCOMPARE(fixture.page->appBar()->title(), u"Usage limit"_s);
    QCOMPARE(fixture.page->findChild<QLabel *>(u"member-quotas-heading"_s)->text(), u"My usage"_s);
    const MemberQuotaCardContent content = contentOfRow(fixture.page, 0);
    QVERIFY(content.tags.isEmpty());
    QVERIFY(content.frozen);
    QCOMPARE(content.statusText, u"Frozen"_s);

    // A second fixture with its own service shows the same tags in an organisation, which proves
    // that the workspace kind hides them and not the data.
    PageFixture team;
    team.setMembers(Json::array({member("u1", R"({"config": {"tags": ["a", "b"]}})")}));
    team.open();
    QTRY_COMPARE(team.page->memberList()->model()->rowCount(), 1);
    QCOMPARE(contentOfRow(team.page, 0).tags, (QStringList{u"a"_s, u"b"_s}));
}

void TestMemberQuotasPage::refusalShowsTheWholeError()
{
    PageFixture fixture;
    // Only the quota request is refused while the members still load; with no earlier snapshot,
    // one refusal is enough to show the error in place of the content.
    fixture.setQuota(FakeResponse::error(403, u"forbidden"_s, u"Admins only"_s));
    fixture.open();
    QTRY_VERIFY(fixture.page->state().errorMessage().has_value());
    auto *message = fixture.page->findChild<QLabel *>(u"org-error-message"_s);
    QTRY_VERIFY(message->isVisible());
    // The text is made of the status and the message; the error code "forbidden" does not appear
    // in it.
    QCOMPARE(message->text(), u"ApiRequestException(403): Admins only"_s);
    // Retry loads again.
    fixture.setQuota(FakeResponse::json(Json::object()));
    QTest::mouseClick(fixture.page->findChild<QPushButton *>(u"org-error-retry"_s), Qt::LeftButton);
    QTRY_VERIFY(fixture.page->state().snapshot().has_value());
}

void TestMemberQuotasPage::failedReloadKeepsTheSnapshot()
{
    PageFixture fixture;
    fixture.setMembers(Json::array({member("u1", "{}")}));
    fixture.open();
    QTRY_VERIFY(fixture.page->state().snapshot().has_value());
    fixture.setQuota(FakeResponse::error(500, u"down"_s, u"Try later"_s));
    // A successful first load must come before this refresh, because the test is about what
    // remains when a later load fails.
    QVERIFY(fixture.page->pullToRefresh()->refresh());
    QTRY_VERIFY(!fixture.page->state().isLoading() &&
                fixture.page->state().errorMessage().has_value());
    QCOMPARE(fixture.page->memberList()->model()->rowCount(), 1);
    // This is a different label from the one used when nothing was loaded: with a snapshot to
    // keep, the error appears beside the content.
    auto *inlineMessage = fixture.page->findChild<QLabel *>(u"org-inline-error-message"_s);
    QVERIFY(inlineMessage->isVisible());
    QCOMPARE(inlineMessage->text(), u"ApiRequestException(500): Try later"_s);
}

void TestMemberQuotasPage::switchThenSaveSendsNoPatch()
{
    PageFixture fixture;
    fixture.setMembers(Json::array({member("u1", R"({"config": {"quotaUsd": 5}})")}));
    // A PATCH would succeed if it were sent, so the failure expected below has to come from the
    // page state itself.
    fixture.session.service.route(
        "PATCH", "/api/org/members/*", FakeResponse::json(Json::object()));
    fixture.open();
    QTRY_VERIFY(fixture.page->state().snapshot().has_value());
    // The switch falls between loading the member and saving. The limits belong to a member of
    // "org-1" and must not be written while "personal-1" is current.
    awaitTask(fixture.session.controller->switchOrg(u"personal-1"_s));

    // A copy is taken, so the member stays usable when a reload replaces the snapshot.
    const MemberQuotaMember member = fixture.page->state().snapshot()->members[0];
    MemberQuotasPageState *state = &fixture.page->state();
    MemberQuotaDialog dialog(member, false, [state](MemberQuotaUpdate update) {
        return state->saveQuota(std::move(update), u"u1"_s);
    });
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog.state().failure(), MemberQuotaDialogState::Failure::saveFailed);
    // The page reloads for the organisation now current.
    QTRY_COMPARE(fixture.requestsFor("GET", "/api/org/members"), 2);
    // The last request carries the new organisation, which shows that the second member load was
    // not a repeat for the old one.
    QCOMPARE(fixture.session.service.lastRequest().header("x-org-id"), QByteArray("personal-1"));
    QCOMPARE(fixture.requestsFor("PATCH", "/api/org/members/u1/quota"), 0);
}

void TestMemberQuotasPage::dismissalDuringASaveStillReloads()
{
    PageFixture fixture;
    fixture.setMembers(Json::array({member("u1", R"({"config": {"quotaUsd": 5}})")}));
    // The delay leaves the reply outstanding when the dialog is deleted, so the save has to finish
    // without it.
    fixture.session.service.route(
        "PATCH", "/api/org/members/*", FakeResponse::json(Json::object()).withDelay(200));
    fixture.open();
    QTRY_VERIFY(fixture.page->state().snapshot().has_value());
    MemberQuotasPageState *state = &fixture.page->state();
    // The dialog is allocated on the heap so that the test can delete it halfway through. The save
    // runs in the page state, which the lambda reaches through its own pointer and not through the
    // dialog.
    auto *dialog = new MemberQuotaDialog(
        fixture.page->state().snapshot()->members[0], false, [state](MemberQuotaUpdate update) {
            return state->saveQuota(std::move(update), u"u1"_s);
        });
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(fixture.session.service.waitForRequests(1));
    delete dialog;
    // One member load comes from opening the page, the second from the save that completed after
    // the dialog had gone.
    QTRY_COMPARE(fixture.requestsFor("GET", "/api/org/members"), 2);
    QCOMPARE(fixture.requestsFor("PATCH", "/api/org/members/u1/quota"), 1);
}

void TestMemberQuotasPage::cardButtonsOpenTheirDialogsByMouse()
{
    PageFixture fixture;
    fixture.setMembers(Json::array({member("u1", "{}")}));
    fixture.open();
    QTRY_COMPARE(fixture.page->memberList()->model()->rowCount(), 1);
    QListView *list = fixture.page->memberList();
    const QModelIndex index = list->model()->index(0, 0);
    // visualRect() is in viewport coordinates and the button rectangles derive from it, so the
    // clicks go to the viewport and not to the list widget.
    const QRect card = list->visualRect(index);
    const QRect edit = fixture.page->cardDelegate()->buttonRect(
        card, index, MemberQuotaCardDelegate::Button::edit);
    const QRect activity = fixture.page->cardDelegate()->buttonRect(
        card, index, MemberQuotaCardDelegate::Button::activity);
    QVERIFY(card.contains(edit) && card.contains(activity));
    // Overlapping buttons would make the click positions ambiguous, so this is settled before
    // clicking.
    QVERIFY(!edit.intersects(activity));
    QSignalSpy clicked(fixture.page->cardDelegate(), &MemberQuotaCardDelegate::buttonClicked);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, edit.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, activity.center());
    QCOMPARE(clicked.size(), 2);
    // The second signal argument names the button, and the order of the recorded signals matches
    // the order of the clicks.
    QCOMPARE(clicked[0][1].value<MemberQuotaCardDelegate::Button>(),
             MemberQuotaCardDelegate::Button::edit);
    QCOMPARE(clicked[1][1].value<MemberQuotaCardDelegate::Button>(),
             MemberQuotaCardDelegate::Button::activity);
}

void TestMemberQuotasPage::keyboardOpensTheDialogs()
{
    PageFixture fixture;
    fixture.setMembers(Json::array({member("u1", "{}")}));
    fixture.session.service.route(
        "GET", "/api/org/members/u1/usage", FakeResponse::json({{"activity", Json::object()}}));
    AppStringsScope scope;
    // Dialogs open as routes, so this test puts the page inside a navigator instead of using the
    // fixture's open().
    auto *navigator = new AppNavigator;
    scope.setChild(navigator);
    auto *page = new MemberQuotasPage(*fixture.session.controller, fixture.organizations, [] {});
    navigator->push(AppRoute::page(page, u"member-quotas"_s));
    scope.resize(720, 900);
    scope.show();
    QTRY_COMPARE(page->memberList()->model()->rowCount(), 1);
    QListView *list = page->memberList();
    list->setFocus();
    // The keys act on the current row, so the list needs both the focus and a current index.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(navigator->currentRoute()->name, u"member-quota-dialog"_s);
    navigator->pop();
    // The second key must wait until the first dialog's route has gone, or it would be sent while
    // the page is still covered.
    QTRY_COMPARE(navigator->currentRoute()->name, u"member-quotas"_s);
    QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(navigator->currentRoute()->name, u"member-activity-dialog"_s);
    // Opening the activity dialog loads that member's usage, and it must do so once.
    QTRY_COMPARE(fixture.requestsFor("GET", "/api/org/members/u1/usage"), 1);
}

QTEST_MAIN(TestMemberQuotasPage)
#include "tst_member_quotas_page.moc"
