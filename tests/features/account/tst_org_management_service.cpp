/*
 * Checks the organisation management service and the data types it exchanges with the server. One
 * group of tests parses JSON straight into those types, pinning down which spelling of a key wins,
 * what counts as missing and which defaults apply. The other calls the service against the fake
 * one of OrgServiceFixture, then looks at both the result and the recorded request: path, query,
 * header and body. Failures and unexpected shapes are covered as well, because one odd entry must
 * not spoil the rest of an answer.
 */
#include "org_service_fixture.h"

#include "core/api/api_request_exception.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// The argument need not be an array; one test passes an object to see how a malformed list is
// read.
FakeResponse membersAnswer(const Json &members)
{
    return FakeResponse::json({{"members", members}});
}

} // namespace

// QtTest pairs each slot with the _data slot of the same name and runs it once per row. Tests that
// call the service create their own OrgServiceFixture, so routes and recorded requests do not leak
// from one row to the next.
class TestOrgManagementService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configReadsLeniently_data();
    void configReadsLeniently();
    void memberLabel_data();
    void memberLabel();
    void memberReadsTheSnakeCaseNameFirst();
    void quotaReads_data();
    void quotaReads();
    void updateSerialisesEightKeysInOrder();
    void updateWithoutLimitsSendsNulls();
    void loadSendsBothRequestsBeforeEitherAnswers();
    void loadFailsAsAWhole_data();
    void loadFailsAsAWhole();
    void membersThatAreNotAListGiveNone();
    void saveSendsTheIdAsOneSegment();
    void activityReadsItsListsAndSkipsOtherEntries();
    void activityWithoutAnObjectIsEmpty();
    void auditQuery_data();
    void auditQuery();
};

// A row changes one or two keys and expects the defaults elsewhere: threshold 80, no hard cap,
// active, no tags and no quota.
void TestOrgManagementService::configReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<bool>("hardCap");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("hasQuota");

    QTest::newRow("threshold as text") << QByteArray(R"({"alertThresholdPct": "90"})") << 90.0
                                       << false << false << QStringList() << false;
    // Null counts as missing, so the other spelling is tried and gives 70.
    QTest::newRow("null threshold falls back to snake case")
        << QByteArray(R"({"alertThresholdPct": null, "alert_threshold_pct": 70})") << 70.0 << false
        << false << QStringList() << false;
    QTest::newRow("null threshold and none else is 80")
        << QByteArray(R"({"alertThresholdPct": null})") << 80.0 << false << false << QStringList()
        << false;
    // The camel case key is present and not null, so it is chosen before its type is looked at. As
    // true is no number the result is the default 80, not the 70 under the other spelling.
    QTest::newRow("mistyped camel key is still the one taken")
        << QByteArray(R"({"alertThresholdPct": true, "alert_threshold_pct": 70})") << 80.0 << false
        << false << QStringList() << false;
    // Flags are stricter than numbers: only a JSON true counts, so neither the text "true" nor the
    // number 1 turns the cap on.
    QTest::newRow("hard cap as text is false")
        << QByteArray(R"({"hardCap": "true"})") << 80.0 << false << false << QStringList() << false;
    // Unlike the threshold, the two spellings are combined here, so a false under one does not
    // hide a true under the other.
    QTest::newRow("either key true counts") << QByteArray(R"({"hardCap": false, "hard_cap": true})")
                                            << 80.0 << true << false << QStringList() << false;
    QTest::newRow("hard cap 1 is false")
        << QByteArray(R"({"hard_cap": 1})") << 80.0 << false << false << QStringList() << false;
    // The status is matched by exact case, and text that does not match reads as active.
    QTest::newRow("Frozen in another case is active")
        << QByteArray(R"({"status": "Frozen"})") << 80.0 << false << false << QStringList()
        << false;
    QTest::newRow("frozen exactly")
        << QByteArray(R"({"status": "frozen"})") << 80.0 << false << true << QStringList() << false;
    // Entries of another type are dropped, not turned into text.
    QTest::newRow("tags keep only texts") << QByteArray(R"({"tags": ["a", 3, null, "b"]})") << 80.0
                                          << false << false << QStringList{u"a"_s, u"b"_s} << false;
    QTest::newRow("quota as text") << QByteArray(R"({"quota_usd": "12.5"})") << 80.0 << false
                                   << false << QStringList() << true;
    // A quota that cannot be read stays unset; it does not become 0.
    QTest::newRow("quota unparsable") << QByteArray(R"({"quotaUsd": "lots"})") << 80.0 << false
                                      << false << QStringList() << false;
}

void TestOrgManagementService::configReadsLeniently()
{
    QFETCH(QByteArray, config);
    QFETCH(double, threshold);
    QFETCH(bool, hardCap);
    QFETCH(bool, frozen);
    QFETCH(QStringList, tags);
    QFETCH(bool, hasQuota);
    const MemberQuotaConfig read = MemberQuotaConfig::fromJson(Json::parse(config.toStdString()));
    QCOMPARE(read.alertThresholdPct, threshold);
    QCOMPARE(read.hardCap, hardCap);
    QCOMPARE(read.status == MemberQuotaStatus::frozen, frozen);
    QCOMPARE(read.tags, tags);
    QCOMPARE(read.quotaUsd.has_value(), hasQuota);
    // The optional may be read only when it holds a value. A row that expects a quota has to use
    // 12.5, as that figure is fixed here.
    if (hasQuota)
        QCOMPARE(*read.quotaUsd, 12.5);
}

// The label is the first of display name, e-mail and id that is not blank once trimmed.
void TestOrgManagementService::memberLabel_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("label");

    QTest::newRow("display name") << QByteArray(R"({"userId": "u1", "display_name": " Ada "})")
                                  << u"Ada"_s;
    QTest::newRow("blank name gives the trimmed e-mail")
        << QByteArray(R"({"userId": "u1", "display_name": "   ", "email": " ada@x.io "})")
        << u"ada@x.io"_s;
    QTest::newRow("neither gives the id") << QByteArray(R"({"user_id": "u1"})") << u"u1"_s;
    // QString() equals any empty string, so the row does not care whether the label is null or
    // merely empty.
    QTest::newRow("nothing gives empty") << QByteArray(R"({"email": "  "})") << QString();
}

void TestOrgManagementService::memberLabel()
{
    QFETCH(QByteArray, member);
    QFETCH(QString, label);
    QCOMPARE(MemberQuotaMember::fromJson(Json::parse(member.toStdString())).label(), label);
}

// For the name the snake case key wins over the camel case one, the reverse of the threshold in
// the member's config. A null there still lets the other spelling through.
void TestOrgManagementService::memberReadsTheSnakeCaseNameFirst()
{
    const MemberQuotaMember member = MemberQuotaMember::fromJson(
        parse(R"({"display_name": "Snake", "displayName": "Camel", "usedUsd": "3",
                  "compute_usd": 2, "pct": 79.5})"));
    QCOMPARE(member.label(), u"Snake"_s);
    QCOMPARE(member.usedUsd, 3.0);
    QCOMPARE(member.computeUsd, 2.0);
    QCOMPARE(member.pct, std::optional<double>(79.5));
    // A missing percentage stays unset, so it can be told from a real 0.
    QVERIFY(!member.computePct);
    QVERIFY(!member.config);
    // With no config to ask, the member itself answers with the same default of 80.
    QCOMPARE(member.alertThresholdPct(), 80.0);
    const MemberQuotaMember camel =
        MemberQuotaMember::fromJson(parse(R"({"display_name": null, "displayName": "Camel"})"));
    QCOMPARE(camel.label(), u"Camel"_s);
}

void TestOrgManagementService::quotaReads_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hasCycle");
    QTest::addColumn<bool>("hasUsed");
    QTest::addColumn<bool>("hasTotal");

    // Used and total are independent: one may be known without the other, and the missing one is
    // not filled in.
    QTest::newRow("used without total")
        << QByteArray(R"({"usedUsd": 1})") << false << true << false;
    // A cycle of the wrong type is ignored without losing the total beside it.
    QTest::newRow("cycle not an object")
        << QByteArray(R"({"cycle": "2026", "total_usd": 5})") << false << false << true;
    QTest::newRow("everything")
        << QByteArray(R"({"cycle": {"cycle_start": "a", "cycleEnd": "b"}, "usedUsd": 1,
                          "totalUsd": 2})")
        << true << true << true;
}

void TestOrgManagementService::quotaReads()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, hasCycle);
    QFETCH(bool, hasUsed);
    QFETCH(bool, hasTotal);
    const OrgQuota quota = OrgQuota::fromJson(Json::parse(body.toStdString()));
    QCOMPARE(quota.cycle.has_value(), hasCycle);
    QCOMPARE(quota.usedUsd.has_value(), hasUsed);
    QCOMPARE(quota.totalUsd.has_value(), hasTotal);
    if (hasCycle) {
        QCOMPARE(quota.cycle->cycleStart, u"a"_s);
        QCOMPARE(quota.cycle->cycleEnd, u"b"_s);
    }
}

void TestOrgManagementService::updateSerialisesEightKeysInOrder()
{
    MemberQuotaUpdate update;
    // The limits hold a JSON value, not a double, so the kind of number given is the kind sent:
    // 12.5 here, and a whole 5 for storage below.
    update.quotaUsd = Json(12.5);
    update.hardCap = true;
    update.computeQuotaUsd = std::nullopt;
    update.storageQuotaGb = Json(qint64(5));
    update.storageHardCap = true;
    update.status = MemberQuotaStatus::frozen;
    update.tags = {u"ops"_s, u"eu-west"_s};

    // The macro has to expand to a string literal, since the compiler joins it to the file name.
    QFile snapshot(TestPaths::source(KESTRIN_ACCOUNT_SNAPSHOTS "/member_quota_update.json"));
    QVERIFY2(snapshot.open(QIODevice::ReadOnly), qPrintable(snapshot.fileName()));
    const Json expected = Json::parse(snapshot.readAll().toStdString());
    // Comparing the dumped text makes the order of the keys and the form of the numbers count, and
    // a mismatch prints both documents in readable form.
    QCOMPARE(QString::fromStdString(update.toJson().dump(2)),
             QString::fromStdString(expected.dump(2)));
    // The integer stays an integer on the wire.
    QCOMPARE(QString::fromStdString(update.toJson()["storageQuotaGb"].dump()), u"5"_s);
}

// An update nobody touched still writes all eight keys. Unset limits go out as null, not left out,
// so the body states them as cleared.
void TestOrgManagementService::updateWithoutLimitsSendsNulls()
{
    const Json body = MemberQuotaUpdate().toJson();
    QCOMPARE(QString::fromStdString(body.dump()),
             uR"({"quotaUsd":null,"hardCap":false,"computeQuotaUsd":null,"computeHardCap":false,)"
             uR"("storageQuotaGb":null,"storageHardCap":false,"status":"active","tags":[]})"_s);
}

// Proves that the quota and members requests run side by side, by making each answer depend on the
// arrival of the other.
void TestOrgManagementService::loadSendsBothRequestsBeforeEitherAnswers()
{
    OrgServiceFixture fixture;
    // Each answer waits until both requests have arrived; requests sent one after the other
    // would find the other missing.
    struct Gate
    {
        std::atomic<int> arrived{0};
        // Only ever goes from true to false, so a handler that arrives late cannot undo the
        // verdict of the one that gave up waiting.
        std::atomic<bool> together{true};
        // Polls up to 200 times for 5 ms, about one second in all. Requests sent in turn therefore
        // make the test fail instead of hanging. The counters are atomic because both handlers
        // have to be in here at once.
        void meet()
        {
            ++arrived;
            for (int i = 0; i < 200 && arrived.load() < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (arrived.load() < 2)
                together = false;
        }
    };
    // Shared with the handlers, which the fixture keeps. As fixture is declared first it outlives
    // this variable, and the copies in the handlers keep the gate alive until they go.
    const auto gate = std::make_shared<Gate>();
    fixture.service.route("GET", "/api/org/quota", [gate](const RecordedRequest &) {
        gate->meet();
        return FakeResponse::json(Json::parse(R"({"usedUsd": 12.5, "totalUsd": 100})"));
    });
    fixture.service.route("GET", "/api/org/members", [gate](const RecordedRequest &) {
        gate->meet();
        // The 7 is not an object and is skipped, leaving two members. An empty config object still
        // counts as a config, unlike a missing one.
        return membersAnswer(
            Json::parse(R"([{"userId": "u1"}, 7, {"userId": "u2", "config": {}}])"));
    });
    const MemberQuotaSnapshot snapshot = awaitTask(fixture.organizations->loadMemberQuotas());
    QVERIFY(gate->together.load());
    QCOMPARE(fixture.service.requests().size(), 2);
    QVERIFY(snapshot.quota);
    QCOMPARE(snapshot.quota->usedUsd, std::optional<double>(12.5));
    QCOMPARE(snapshot.members.size(), 2);
    QCOMPARE(snapshot.members[1].userId, u"u2"_s);
    QVERIFY(snapshot.members[1].config);
    // Which request comes last is a matter of timing, so the organisation header is expected on
    // both.
    QCOMPARE(fixture.service.lastRequest().header("x-org-id"), QByteArray("org-current"));
}

// When both requests fail, the failure that arrives first is the one reported. The quota delay of
// 300 in the third row lets the members' 500 win; with 0 in the fourth the quota's 403 comes
// first.
void TestOrgManagementService::loadFailsAsAWhole_data()
{
    QTest::addColumn<int>("quotaStatus");
    QTest::addColumn<int>("membersStatus");
    QTest::addColumn<int>("quotaDelay");
    QTest::addColumn<int>("failedWith");

    QTest::newRow("quota fails") << 403 << 200 << 0 << 403;
    QTest::newRow("members fail") << 200 << 500 << 0 << 500;
    QTest::newRow("both fail, members first") << 403 << 500 << 300 << 500;
    QTest::newRow("both fail, quota first") << 403 << 500 << 0 << 403;
}

void TestOrgManagementService::loadFailsAsAWhole()
{
    QFETCH(int, quotaStatus);
    QFETCH(int, membersStatus);
    QFETCH(int, quotaDelay);
    QFETCH(int, failedWith);
    OrgServiceFixture fixture;
    fixture.service.route("GET",
                          "/api/org/quota",
                          (quotaStatus == 200
                               ? FakeResponse::json(Json::object())
                               : FakeResponse::error(quotaStatus, u"no"_s, u"quota refused"_s))
                              .withDelay(quotaDelay));
    // The members answer waits 150 ms when the quota is not delayed and not at all when it is, so
    // the two never finish together and the order in each row is fixed.
    fixture.service.route("GET",
                          "/api/org/members",
                          (membersStatus == 200
                               ? membersAnswer(Json::array())
                               : FakeResponse::error(membersStatus, u"no"_s, u"members failed"_s))
                              .withDelay(quotaDelay == 0 ? 150 : 0));
    // One failed half is enough: the caller gets the exception and no snapshot with only the other
    // half filled in.
    const ApiRequestException failure = apiFailureOf(fixture.organizations->loadMemberQuotas());
    QCOMPARE(failure.statusCode(), std::optional<int>(failedWith));
}

void TestOrgManagementService::membersThatAreNotAListGiveNone()
{
    OrgServiceFixture fixture;
    // An answer without a body is not an error; it leaves the quota unset.
    fixture.service.route("GET", "/api/org/quota", FakeResponse::noContent());
    fixture.service.route("GET", "/api/org/members", membersAnswer(parse(R"({"u1": {}})")));
    const MemberQuotaSnapshot snapshot = awaitTask(fixture.organizations->loadMemberQuotas());
    QVERIFY(snapshot.members.isEmpty());
    QVERIFY(!snapshot.quota);
}

// The id holds a slash, a question mark and a hash, which unescaped would split the path, start a
// query and start a fragment.
void TestOrgManagementService::saveSendsTheIdAsOneSegment()
{
    OrgServiceFixture fixture;
    // The pattern has to cover both the id and the /quota that follows it.
    fixture.service.route("PATCH", "/api/org/members/*", FakeResponse::json({{"ok", true}}));
    MemberQuotaUpdate update;
    update.quotaUsd = Json(10.0);
    awaitTask(fixture.organizations->saveMemberQuota(update, u"team/lead?x#1"_s));
    const RecordedRequest request = fixture.service.lastRequest();
    QCOMPARE(request.method, u"PATCH"_s);
    // The raw target is what proves the escaping. In the decoded path below, the slash of the id
    // looks like any other separator.
    QCOMPARE(request.target, QByteArray("/api/org/members/team%2Flead%3Fx%231/quota"));
    QCOMPARE(request.path, u"/api/org/members/team/lead?x#1/quota"_s);
    QVERIFY(request.header("content-type").startsWith("application/json"));
    // Parsing and dumping the body again takes its whitespace out of the comparison.
    QCOMPARE(QString::fromStdString(Json::parse(request.body.toStdString()).dump()),
             QString::fromStdString(update.toJson().dump()));
}

void TestOrgManagementService::activityReadsItsListsAndSkipsOtherEntries()
{
    OrgServiceFixture fixture;
    // Mixes both spellings and numbers given as text. In byDay the bare "x" is skipped, while the
    // entry without a day is kept with an empty day and 1.5, so two entries remain.
    fixture.service.route("GET",
                          "/api/org/members/u1/usage",
                          FakeResponse::json(parse(R"({"activity": {"total_usd": "12.345",
            "byDay": [{"day": "2026-12-01", "usd": 2}, "x", {"usd": "1.5"}],
            "by_model": [{"model": "m", "usd": 1}]}})")));
    const MemberActivity activity = awaitTask(fixture.organizations->loadMemberActivity(u"u1"_s));
    QCOMPARE(activity.totalUsd, 12.345);
    QCOMPARE(activity.byDay.size(), 2);
    QCOMPARE(activity.byDay[0].day, u"2026-12-01"_s);
    QCOMPARE(activity.byDay[1].day, QString());
    QCOMPARE(activity.byDay[1].usd, 1.5);
    QCOMPARE(activity.byModel.size(), 1);
    QCOMPARE(activity.byModel[0].model, u"m"_s);
}

// An activity of the wrong type gives zero and empty lists; the call itself does not fail.
void TestOrgManagementService::activityWithoutAnObjectIsEmpty()
{
    OrgServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/org/members/u1/usage", FakeResponse::json({{"activity", Json::array()}}));
    const MemberActivity activity = awaitTask(fixture.organizations->loadMemberActivity(u"u1"_s));
    QCOMPARE(activity.totalUsd, 0.0);
    QVERIFY(activity.byDay.isEmpty());
    QVERIFY(activity.byModel.isEmpty());
}

// The action is carried as an int, with -1 for no filter. Expected parameters are written in
// alphabetical order, because the test sorts what was sent.
void TestOrgManagementService::auditQuery_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("withCursor");
    QTest::addColumn<QStringList>("query");

    QTest::newRow("everything, first page") << -1 << false << QStringList();
    // Unknown has no name the server could filter by, so it is treated like no filter.
    QTest::newRow("unknown is never sent")
        << int(OrgAuditAction::unknown) << false << QStringList();
    QTest::newRow("filter") << int(OrgAuditAction::memberRoleChange) << false
                            << QStringList{u"action=member.role_change"_s};
    // The cursor has a time but an empty id, and the empty parameter is still sent, so both halves
    // of a cursor always travel together.
    QTest::newRow("filter and cursor")
        << int(OrgAuditAction::quotaSet) << true
        << QStringList{u"action=quota.set"_s, u"before_id="_s, u"before_ts=2026-12-01T00:00:00Z"_s};
}

void TestOrgManagementService::auditQuery()
{
    QFETCH(int, action);
    QFETCH(bool, withCursor);
    QFETCH(QStringList, query);
    OrgServiceFixture fixture;
    fixture.service.route("GET",
                          "/api/org/audit",
                          FakeResponse::json(parse(R"({"events": [{"action": "quota.set"}, 1],
                              "nextCursor": {"before_ts": "t", "beforeId": "i"}})")));
    const std::optional<OrgAuditAction> filter =
        action < 0 ? std::nullopt : std::optional<OrgAuditAction>(OrgAuditAction(action));
    const std::optional<OrgAuditCursor> cursor =
        withCursor ? std::optional<OrgAuditCursor>(OrgAuditCursor{u"2026-12-01T00:00:00Z"_s, {}})
                   : std::nullopt;
    const OrgAuditPage page = awaitTask(fixture.organizations->loadAuditEvents(filter, cursor));
    QStringList sent;
    for (const auto &[name, value] : fixture.service.lastRequest().query)
        sent.append(name + u"="_s + value);
    // Sorting leaves the order in which the parameters were added out of the test.
    sent.sort();
    QCOMPARE(sent, query);
    // The bare 1 among the events is skipped. The cursor is read although its two keys use
    // different spellings.
    QCOMPARE(page.events.size(), 1);
    QCOMPARE(page.events[0].action, OrgAuditAction::quotaSet);
    QVERIFY(page.nextCursor);
    QCOMPARE(page.nextCursor->beforeTs, u"t"_s);
    QCOMPARE(page.nextCursor->beforeId, u"i"_s);
}

QTEST_MAIN(TestOrgManagementService)
#include "tst_org_management_service.moc"
