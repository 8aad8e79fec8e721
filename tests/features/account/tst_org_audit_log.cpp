/*
 * Checks the organisation audit log on two levels. The formatting functions are called directly
 * with small JSON values and events, in English and Chinese, and their exact text is compared. The
 * page is then driven as a user would drive it: a fake service answers the audit route, the test
 * clicks or changes the filter, and rows, button, messages and page state are read back. Since
 * loading is asynchronous, routes are registered before the page is opened and results are polled
 * for with the QTRY macros.
 */
#include "features/account/org_audit_event_delegate.h"
#include "features/account/org_audit_format.h"
#include "features/account/org_audit_log_page.h"
#include "features/account/org_audit_log_page_state.h"
#include "features/account/org_management_service.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "platform/desktop/modal_select_field.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// Events are numbered from first, so eventsPage(3, 2, ...) gives e3 and e4 with targets u3 and u4.
// With more set, the cursor names the last of them: eventsPage(0, 3, ..., true) yields ts-2 and
// e2, which is what the follow-up routes match on. That needs a count of at least one.
Json eventsPage(int first, int count, const char *action, bool more)
{
    Json events = Json::array();
    for (int i = first; i < first + count; ++i) {
        events.push_back({{"id", "e" + std::to_string(i)},
                          {"action", action},
                          {"created_at", "2026-12-01T10:00:00Z"},
                          {"target_user_id", "u" + std::to_string(i)}});
    }
    Json body = {{"events", events}};
    // Without a further page the cursor key is left out altogether, not sent as null.
    if (more) {
        body["nextCursor"] = {{"before_ts", "ts-" + std::to_string(first + count - 1)},
                              {"before_id", "e" + std::to_string(first + count - 1)}};
    }
    return body;
}

// A signed-in session with org-1 current, plus the page under test. Member order matters:
// organizations is built from the client in session, and scope is destroyed before both, so the
// widgets go while the controller and service they were given still exist.
struct AuditFixture
{
    AuditFixture()
    {
        session.setMemberships(
            Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s, u"owner"_s),
                         SessionFixture::membership(u"org-1"_s, u"organization"_s, u"admin"_s)}));
        session.signIn();
        // The switch is awaited, so the page opens with org-1, where the user is an admin, already
        // current.
        awaitTask(session.controller->switchOrg(u"org-1"_s));
        // Requests made by signing in and switching are dropped, so a test that waits for two
        // requests counts only those of the page.
        session.service.clearRequests();
    }

    // Opening is enough to start the first load, so a test registers its routes before calling
    // this. Until then page is null.
    OrgAuditLogPage *open(const AppStrings &strings = AppStrings::english())
    {
        scope = std::make_unique<AppStringsScope>(strings);
        page = new OrgAuditLogPage(*session.controller, organizations, [] {});
        scope->setChild(page);
        scope->resize(720, 900);
        // A child widget reports isVisible() only when its ancestors are shown too, so without
        // this the visibility checks would time out.
        scope->show();
        return page;
    }

    SessionFixture session;
    OrgManagementService organizations{*session.client};
    std::unique_ptr<AppStringsScope> scope;
    OrgAuditLogPage *page = nullptr;
};

} // namespace

// QtTest runs the slots in the order declared, with initTestCase first and each _data slot ahead
// of the test it feeds. The page tests each build their own AuditFixture, so the time zone is the
// only state that carries over.
class TestOrgAuditLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void changedKeys_data();
    void changedKeys();
    void formatsValues_data();
    void formatsValues();
    void labelsActionsAndFields();
    void missingTimeIsTheEpochInLocalTime();
    void cardLines();
    void pagesByCursor();
    void lastPageRemovesLoadMore();
    void filterChangeDuringLoadMoreStartsAfresh();
    void failures();
    void filterIsUsableWhileLoading();
};

void TestOrgAuditLog::initTestCase()
{
    // Eight hours ahead of UTC, for the epoch of a missing time.
    qputenv("TZ", "Asia/Shanghai");
    // Setting the variable alone changes just the environment; this makes the C library read it
    // again before a test converts a time.
    tzset();
}

void TestOrgAuditLog::changedKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("both empty") << QByteArray("{}") << QByteArray("{}") << QStringList();
    // Here b stays 1, a goes from 2 to 5 and c is new. Though c stands first in the second object,
    // it is listed after the keys of the first, giving a, c.
    QTest::newRow("before's order, then after's new keys")
        << QByteArray(R"({"b": 1, "a": 2})") << QByteArray(R"({"c": 3, "a": 5, "b": 1})")
        << QStringList{u"a"_s, u"c"_s};
    // An absent key and a null both mean no value, so going from one to the other is no change.
    QTest::newRow("missing equals null")
        << QByteArray(R"({"x": null})") << QByteArray("{}") << QStringList();
    // Values are compared by their text, so a number that comes back as a string is not reported
    // as changed.
    QTest::newRow("number equals its text")
        << QByteArray(R"({"x": 1})") << QByteArray(R"({"x": "1"})") << QStringList();
    // The price of comparing by text: the string "null" cannot be told from a missing value.
    QTest::newRow("text null equals null")
        << QByteArray(R"({"x": "null"})") << QByteArray("{}") << QStringList();
    QTest::newRow("removed key") << QByteArray(R"({"storage_quota_gb": 5})") << QByteArray("{}")
                                 << QStringList{u"storage_quota_gb"_s};
    QTest::newRow("lists compare by their entries")
        << QByteArray(R"({"tags": ["a"]})") << QByteArray(R"({"tags": ["a"]})") << QStringList();
    QTest::newRow("list changed") << QByteArray(R"({"tags": []})")
                                  << QByteArray(R"({"tags": ["a", "b"]})")
                                  << QStringList{u"tags"_s};
}

void TestOrgAuditLog::changedKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, keys);
    QCOMPARE(OrgAuditFormat::changedKeys(Json::parse(before.toStdString()),
                                         Json::parse(after.toStdString())),
             keys);
}

// The key decides how a number is shown: 12.5 is 1,250 credits under quota_usd but $12.50 under
// spend, which has no rule of its own.
void TestOrgAuditLog::formatsValues_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");

    // Null is settled before the key is looked at, so an unset quota reads None and not 0 credits.
    QTest::newRow("none") << false << u"quota_usd"_s << QByteArray("null") << u"None"_s;
    QTest::newRow("on") << false << u"hard_cap"_s << QByteArray("true") << u"On"_s;
    QTest::newRow("off zh") << true << u"hard_cap"_s << QByteArray("false") << u"关闭"_s;
    QTest::newRow("empty list") << false << u"tags"_s << QByteArray("[]") << u"None"_s;
    // Entries that are not strings are written out as text, not dropped.
    QTest::newRow("list") << false << u"tags"_s << QByteArray(R"(["a", 2, "b"])") << u"a, 2, b"_s;
    QTest::newRow("frozen") << false << u"status"_s << QByteArray(R"("frozen")") << u"Frozen"_s;
    QTest::newRow("active zh") << true << u"status"_s << QByteArray(R"("active")") << u"已启用"_s;
    QTest::newRow("frozen zh") << true << u"status"_s << QByteArray(R"("frozen")") << u"已冻结"_s;
    // Only the values of status are translated; text under another key such as role passes through
    // unchanged.
    QTest::newRow("other text") << false << u"role"_s << QByteArray(R"("admin")") << u"admin"_s;
    QTest::newRow("object") << false << u"x"_s << QByteArray(R"({"a":1})") << uR"({"a":1})"_s;
    // One dollar is 100 credits, so 12.5 becomes 1,250, with the thousands grouped.
    QTest::newRow("llm quota in credits")
        << false << u"quota_usd"_s << QByteArray("12.5") << u"1,250 credits"_s;
    QTest::newRow("compute quota zh")
        << true << u"compute_quota_usd"_s << QByteArray("10") << u"1,000 积分"_s;
    QTest::newRow("storage") << false << u"storage_quota_gb"_s << QByteArray("5") << u"5 GB"_s;
    // Sizes keep at most two decimals, so 1.234 is cut to 1.23, while a whole 5 is shown without
    // any.
    QTest::newRow("storage fraction")
        << false << u"storage_quota_gb"_s << QByteArray("1.234") << u"1.23 GB"_s;
    QTest::newRow("threshold") << false << u"alert_threshold_pct"_s << QByteArray("80.5")
                               << u"80.5%"_s;
    QTest::newRow("other number") << false << u"spend"_s << QByteArray("12.5") << u"$12.50"_s;
}

void TestOrgAuditLog::formatsValues()
{
    QFETCH(bool, chinese);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    const AppStrings &strings = chinese ? AppStrings::chinese() : AppStrings::english();
    QCOMPARE(OrgAuditFormat::value(strings, key, Json::parse(value.toStdString())), text);
}

void TestOrgAuditLog::labelsActionsAndFields()
{
    const AppStrings &en = AppStrings::english();
    QCOMPARE(OrgAuditFormat::actionLabel(en, OrgAuditAction::memberRoleChange), u"Change role"_s);
    QCOMPARE(OrgAuditFormat::actionLabel(AppStrings::chinese(), OrgAuditAction::memberTag),
             u"更新标签"_s);
    // Action names match by exact case. "Quota.Set" is therefore unknown, but its raw text is kept
    // and serves as the label; "Unknown" appears only when there is no raw text either.
    const OrgAuditEvent custom = OrgAuditEvent::fromJson(parse(R"({"action": "Quota.Set"})"));
    QCOMPARE(custom.action, OrgAuditAction::unknown);
    QCOMPARE(OrgAuditFormat::actionLabel(en, custom.action, custom.rawAction), u"Quota.Set"_s);
    QCOMPARE(OrgAuditFormat::actionLabel(en, OrgAuditAction::unknown, {}), u"Unknown"_s);
    QCOMPARE(OrgAuditFormat::fieldLabel(en, u"status"_s), u"Status"_s);
    QCOMPARE(OrgAuditFormat::fieldLabel(AppStrings::chinese(), u"status"_s), u"状态"_s);
    QCOMPARE(OrgAuditFormat::fieldLabel(en, u"storage_quota_gb"_s),
             u"Artifact storage limit (GB)"_s);
    // A field without a label of its own shows its key.
    QCOMPARE(OrgAuditFormat::fieldLabel(en, u"role"_s), u"role"_s);
}

void TestOrgAuditLog::missingTimeIsTheEpochInLocalTime()
{
    // A missing time becomes the epoch, midnight UTC, which is 08:00 in the zone set by
    // initTestCase. Text that cannot be read as a time ends the same way.
    const OrgAuditEvent missing = OrgAuditEvent::fromJson(parse(R"({"action": "quota.set"})"));
    QCOMPARE(OrgAuditFormat::dateTime(missing.createdAt), u"1970-01-01 08:00"_s);
    const OrgAuditEvent garbled = OrgAuditEvent::fromJson(parse(R"({"created_at": "soon"})"));
    QCOMPARE(OrgAuditFormat::dateTime(garbled.createdAt), u"1970-01-01 08:00"_s);
    // The Z marks UTC: 20:05 plus eight hours is 04:05 on the next day, which here also moves the
    // year.
    const OrgAuditEvent utc =
        OrgAuditEvent::fromJson(parse(R"({"created_at": "2026-12-31T20:05:00Z"})"));
    QCOMPARE(OrgAuditFormat::dateTime(utc.createdAt), u"2027-01-01 04:05"_s);
    // Without a zone the time is taken as local, so the hour stays 05 and only the seconds are
    // lost.
    const OrgAuditEvent local =
        OrgAuditEvent::fromJson(parse(R"({"created_at": "2026-03-04T05:06:07"})"));
    QCOMPARE(OrgAuditFormat::dateTime(local.createdAt), u"2026-03-04 05:06"_s);
}

void TestOrgAuditLog::cardLines()
{
    const AppStrings &en = AppStrings::english();
    // With no actor given the card names the system, and with no target label it falls back to the
    // target's id.
    const OrgAuditFormat::Card system = OrgAuditFormat::card(
        en, OrgAuditEvent::fromJson(parse(R"({"action": "member.freeze", "target_user_id": "u9",
            "before": {"status": "active"}, "after": {"status": "frozen"}})")));
    QCOMPARE(system.title, u"Freeze member"_s);
    QCOMPARE(system.actor, u"Actor: System"_s);
    QCOMPARE(system.target, u"Target: u9"_s);
    QCOMPARE(system.changes, QStringList{u"Status: Active -> Frozen"_s});

    // Labels are read in snake and camel case alike. The storage key is missing from the second
    // object, so it counts as cleared and ends in the word for none; the lines follow the key
    // order of the first object.
    const OrgAuditFormat::Card quota = OrgAuditFormat::card(
        AppStrings::chinese(),
        OrgAuditEvent::fromJson(parse(R"({"actor_label": "Ada", "targetLabel": "Bo",
            "before": {"quota_usd": 10, "storage_quota_gb": 5, "tags": []},
            "after": {"quota_usd": 12.5, "tags": ["a", "b"]}})")));
    QCOMPARE(quota.actor, u"操作人: Ada"_s);
    QCOMPARE(quota.target, u"目标: Bo"_s);
    QCOMPARE(quota.changes,
             (QStringList{u"LLM 配额（积分）: 1,000 积分 -> 1,250 积分"_s,
                          u"产物存储上限（GB）: 5 GB -> 无"_s,
                          u"标签: 无 -> a, b"_s}));

    // An event without changes still has one line to show, so changed, not the length of changes,
    // tells whether anything differed.
    const OrgAuditFormat::Card none =
        OrgAuditFormat::card(en, OrgAuditEvent::fromJson(parse("{}")));
    QCOMPARE(none.target, u"Target: None"_s);
    QVERIFY(!none.changed);
    QCOMPARE(none.changes, QStringList{u"No field changes"_s});
}

void TestOrgAuditLog::pagesByCursor()
{
    AuditFixture fixture;
    fixture.session.service.route(
        "GET", "/api/org/audit", FakeResponse::json(eventsPage(0, 3, "quota.set", true)));
    // Shares its path with the route above; the request carrying before_id=e2 has to get this
    // answer, which adds e3 and e4 and ends the paging.
    fixture.session.service.route("GET",
                                  "/api/org/audit",
                                  FakeRouteMatch{.query = {{u"before_id"_s, u"e2"_s}}},
                                  FakeResponse::json(eventsPage(3, 2, "quota.set", false)));
    fixture.open();
    QTRY_COMPARE(fixture.page->eventList()->model()->rowCount(), 3);
    // The pointer is used again after the last page has loaded, so the page has to hide the
    // button, not delete it.
    QPushButton *more = fixture.page->loadMoreButton();
    QTRY_VERIFY(more->isVisible());
    QCOMPARE(more->text(), u"Load more"_s);
    QVERIFY(!fixture.session.service.lastRequest().hasQueryItem(u"action"));
    QVERIFY(!fixture.session.service.lastRequest().hasQueryItem(u"before_id"));

    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_COMPARE(fixture.page->eventList()->model()->rowCount(), 5);
    const RecordedRequest next = fixture.session.service.lastRequest();
    QCOMPARE(next.queryValue(u"before_ts"), u"ts-2"_s);
    QCOMPARE(next.queryValue(u"before_id"), u"e2"_s);
    // Index 3 holding u3 while index 0 still holds u0 shows that the second page was appended, not
    // put in place of the first.
    QCOMPARE(fixture.page->state().events()[3].targetUserId, std::optional<QString>(u"u3"_s));
    QCOMPARE(fixture.page->state().events()[0].targetUserId, std::optional<QString>(u"u0"_s));
    QTRY_VERIFY(more->isHidden());
}

void TestOrgAuditLog::lastPageRemovesLoadMore()
{
    AuditFixture fixture;
    Json body = eventsPage(0, 1, "member.tag", false);
    // A cursor that is not an object counts as no cursor, so there is nothing more to load.
    body["nextCursor"] = "not an object";
    fixture.session.service.route("GET", "/api/org/audit", FakeResponse::json(body));
    fixture.open();
    QTRY_COMPARE(fixture.page->eventList()->model()->rowCount(), 1);
    QVERIFY(fixture.page->loadMoreButton()->isHidden());
    QVERIFY(fixture.page->findChild<QLabel *>(u"org-audit-empty"_s)->isHidden());
}

void TestOrgAuditLog::filterChangeDuringLoadMoreStartsAfresh()
{
    AuditFixture fixture;
    FakeService &service = fixture.session.service;
    service.route("GET", "/api/org/audit", FakeResponse::json(eventsPage(0, 3, "quota.set", true)));
    // The 300 ms delay keeps this answer on its way while the filter is changed.
    service.route("GET",
                  "/api/org/audit",
                  FakeRouteMatch{.query = {{u"before_id"_s, u"e2"_s}}},
                  FakeResponse::json(eventsPage(3, 3, "quota.set", false)).withDelay(300));
    service.route("GET",
                  "/api/org/audit",
                  FakeRouteMatch{.query = {{u"action"_s, u"member.tag"_s}}},
                  FakeResponse::json(eventsPage(100, 2, "member.tag", false)));
    fixture.open();
    QTRY_COMPARE(fixture.page->eventList()->model()->rowCount(), 3);
    QTest::mouseClick(fixture.page->loadMoreButton(), Qt::LeftButton);
    QTRY_VERIFY(!fixture.page->loadMoreButton()->isEnabled());
    QCOMPARE(fixture.page->loadMoreButton()->text().trimmed(), u"Loading..."_s);
    // Both the first page and the next one must have reached the service before the filter
    // changes; otherwise no old answer would be left to arrive late.
    QVERIFY(service.waitForRequests(2));
    awaitTask(fixture.page->state().setFilter(OrgAuditAction::memberTag));
    // The old filter's next page arrives later and must not join the new list.
    QTest::qWait(450);
    // Two rows are those of the new filter; had the old page joined them there would be five.
    QCOMPARE(fixture.page->state().events().size(), 2);
    QCOMPARE(fixture.page->eventList()->model()->rowCount(), 2);
    QCOMPARE(fixture.page->state().events()[0].action, OrgAuditAction::memberTag);
    // The load that was overtaken must not leave the state marked as busy.
    QVERIFY(!fixture.page->state().isLoading());
    // The filter was set on the state, not through the field, so this shows the field following
    // the state.
    QCOMPARE(fixture.page->filterField()->value().toInt(), int(OrgAuditAction::memberTag));
}

void TestOrgAuditLog::failures()
{
    AuditFixture fixture;
    FakeService &service = fixture.session.service;
    service.route("GET", "/api/org/audit", FakeResponse::error(403, u"no"_s, u"Admins only"_s));
    fixture.open();
    auto *message = fixture.page->findChild<QLabel *>(u"org-error-message"_s);
    QTRY_VERIFY(message->isVisible());
    QCOMPARE(message->text(), u"ApiRequestException(403): Admins only"_s);

    // Registering the same method and path again takes over from the 403 answer, so the retry
    // succeeds.
    service.route("GET", "/api/org/audit", FakeResponse::json(eventsPage(0, 2, "quota.set", true)));
    QTest::mouseClick(fixture.page->findChild<QPushButton *>(u"org-error-retry"_s), Qt::LeftButton);
    QTRY_COMPARE(fixture.page->eventList()->model()->rowCount(), 2);
    service.route("GET",
                  "/api/org/audit",
                  FakeRouteMatch{.query = {{u"before_id"_s, u"e1"_s}}},
                  FakeResponse::error(500, u"down"_s, u"Later"_s));
    QTest::mouseClick(fixture.page->loadMoreButton(), Qt::LeftButton);
    auto *inlineMessage = fixture.page->findChild<QLabel *>(u"org-inline-error-message"_s);
    QTRY_VERIFY(inlineMessage->isVisible());
    QCOMPARE(inlineMessage->text(), u"ApiRequestException(500): Later"_s);
    // A failed next page keeps the rows already shown and the cursor, so the same page can be
    // asked for again; the error appears inline and not in place of the list.
    QCOMPARE(fixture.page->eventList()->model()->rowCount(), 2);
    QVERIFY(fixture.page->state().nextCursor().has_value());
}

void TestOrgAuditLog::filterIsUsableWhileLoading()
{
    AuditFixture fixture;
    // The delay of 200 ms holds the first load open long enough to look at the filter meanwhile.
    fixture.session.service.route(
        "GET",
        "/api/org/audit",
        FakeResponse::json(eventsPage(0, 1, "quota.set", false)).withDelay(200));
    fixture.open(AppStrings::chinese());
    QTRY_VERIFY(fixture.page->state().isLoading());
    ModalSelectField *filter = fixture.page->filterField();
    QVERIFY(filter->isInteractive());
    // The first option stands for no filter, which leaves seven for single actions.
    QCOMPARE(filter->options().size(), 8);
    QCOMPARE(filter->options()[0].label, u"全部动作"_s);
    QCOMPARE(filter->options()[3].label, u"变更角色"_s);
    QCOMPARE(fixture.page->appBar()->title(), u"审计日志"_s);
}

QTEST_MAIN(TestOrgAuditLog)
#include "tst_org_audit_log.moc"
