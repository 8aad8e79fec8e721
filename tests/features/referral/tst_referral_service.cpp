/*
 * Exercises the referral service against a fake server and a clock that moves only when told to,
 * so that request parameters, parsed replies and idempotency keys can be compared exactly. Most
 * tests build a signed-in fixture, set a route, await the service's task and then inspect both the
 * result and the recorded requests. The module test instead assembles the application services
 * itself and reaches the referral page and address loader through the area registry.
 */
#include "features/referral/referral_module.h"
#include "features/referral/referral_rewards_page.h"
#include "features/referral/referral_service.h"

#include "core/app_services.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/images/image_file_cache.h"
#include "core/media/media_file_cache.h"
#include "platform/navigation/app_area_registry.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The 123 milliseconds at the end make a key built from whole seconds show up as a mismatch.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1767268800123, Qt::UTC);

// Members are initialised in declaration order, so the session, clock and random value must stay
// above the service that uses them. The service's lambda captures this fixture's address, so a
// copy would still read the original's random value.
struct ServiceFixture
{
    ServiceFixture()
    {
        session.signIn();
        // Signing in may record requests of its own; dropping them lets the tests count only what
        // the service sends.
        session.service.clearRequests();
    }

    SessionFixture session;
    ManualClock clock{kNow};
    quint32 random = 31;
    // The lambda reads the member at each call, so a test can set random after construction and
    // still affect the next key.
    ReferralService referrals{*session.client, clock, [this] {
                                  return random;
                              }};
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, so such pairs must be renamed together.
class TestReferralService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryAsksForOnePageOfTwenty_data();
    void summaryAsksForOnePageOfTwenty();
    void emptyBodyIsAnEmptySummary();
    void failuresReachTheCaller();
    void redemptionPostsPointsUnderAKey();
    void idempotencyKeys_data();
    void idempotencyKeys();
    void keysInOneMillisecondDiffer();
    void systemRandomIsUnpaddedHex();
    void moduleRegistersThePageAndTheAddressLoader();
    void addressLoaderLetsFailuresThrough();
};

void TestReferralService::summaryAsksForOnePageOfTwenty_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("first") << 1;
    QTest::newRow("third") << 3;
}

void TestReferralService::summaryAsksForOnePageOfTwenty()
{
    QFETCH(int, page);
    ServiceFixture f;
    f.session.service.route(
        "GET",
        "/api/referral/me",
        FakeResponse::json(Json::parse(R"({"referralUrl": "https://k.invalid/r/1",
            "invites": [{"id": "a"}], "invitesPagination": {"page": 3, "total": 45}})")));
    // The first row leaves the argument out, which pins the default to page 1; the other row
    // passes its page explicitly.
    const ReferralSummary summary =
        page == 1 ? awaitTask(f.referrals.loadSummary()) : awaitTask(f.referrals.loadSummary(page));
    QCOMPARE(summary.referralUrl, u"https://k.invalid/r/1"_s);
    // The reply holds a total but no page count, so the count is derived: 45 invites at 20 a page
    // round up to 3.
    QCOMPARE(summary.invitesPagination->totalPages, 3);
    const QList<RecordedRequest> requests = f.session.service.requests("GET", "/api/referral/me");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].queryValue(u"page"), QString::number(page));
    QCOMPARE(requests[0].queryValue(u"pageSize"), u"20"_s);
    QVERIFY(requests[0].header("authorization").startsWith("Bearer "));
}

void TestReferralService::emptyBodyIsAnEmptySummary()
{
    ServiceFixture f;
    // A successful status with no body at all must give default values instead of a parse failure.
    f.session.service.route("GET", "/api/referral/me", FakeResponse::text(QString(), 200));
    const ReferralSummary summary = awaitTask(f.referrals.loadSummary());
    QVERIFY(summary.referralUrl.isEmpty());
    QVERIFY(summary.invites.isEmpty());
    QVERIFY(!summary.invitesPagination);
    QCOMPARE(summary.cap.limitCredits(), std::optional<qint64>());
}

void TestReferralService::failuresReachTheCaller()
{
    ServiceFixture f;
    f.session.service.route(
        "GET",
        "/api/referral/me",
        FakeResponse::json({{"error", "referral_program_unavailable"}, {"message", "Gone"}}, 404));
    // The task has to fail with the exception itself, status and body intact, because the error
    // code is read from that body afterwards.
    const ApiRequestException error = apiFailureOf(f.referrals.loadSummary());
    QCOMPARE(error.statusCode(), std::optional(404));
    QCOMPARE(ReferralService::payloadErrorCode(error.body()),
             std::optional(u"referral_program_unavailable"_s));
}

void TestReferralService::redemptionPostsPointsUnderAKey()
{
    ServiceFixture f;
    f.session.service.route("POST",
                            "/api/referral/redeem",
                            FakeResponse::json(Json::parse(
                                R"({"redemption": {"points": 1500, "idempotent": false}})")));
    const ReferralRedemption redemption =
        awaitTask(f.referrals.redeemAvailablePoints(1500, u"ab c!"_s));
    QCOMPARE(redemption.points, 1500);
    const QList<RecordedRequest> requests =
        f.session.service.requests("POST", "/api/referral/redeem");
    QCOMPARE(requests.size(), 1);
    // Comparing parsed JSON ignores spacing but rejects extra fields: the seed may appear in the
    // header only, not in the body.
    QVERIFY(Json::parse(requests[0].body.toStdString()) == Json({{"points", 1500}}));
    QCOMPARE(requests[0].header("idempotency-key"),
             QByteArray("referral-redeem-ab-c-1767268800123-1f"));
}

// The seed's blank, slash and bang become hyphens and hyphens at the end are dropped, so "ab c!"
// turns into "ab-c". A seed with nothing left, such as "---", falls back to "code". The random
// part is lower-case hex without padding: 31 gives 1f and 16 gives 10.
void TestReferralService::idempotencyKeys_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<quint32>("random");
    QTest::addColumn<QString>("key");
    QTest::newRow("blank and bang")
        << u"ab c!"_s << quint32(31) << u"referral-redeem-ab-c-1767268800123-1f"_s;
    QTest::newRow("empty seed") << QString() << quint32(0)
                                << u"referral-redeem-code-1767268800123-0"_s;
    QTest::newRow("only hyphens") << u"---"_s << quint32(0xffffffff)
                                  << u"referral-redeem-code-1767268800123-ffffffff"_s;
    QTest::newRow("slash") << u"a/b"_s << quint32(0x00abc)
                           << u"referral-redeem-a-b-1767268800123-abc"_s;
    QTest::newRow("kept characters")
        << u"_id-9Z"_s << quint32(16) << u"referral-redeem-_id-9Z-1767268800123-10"_s;
}

void TestReferralService::idempotencyKeys()
{
    QFETCH(QString, seed);
    QFETCH(quint32, random);
    QFETCH(QString, key);
    ServiceFixture f;
    f.random = random;
    QCOMPARE(f.referrals.buildIdempotencyKey(seed), key);
}

void TestReferralService::keysInOneMillisecondDiffer()
{
    ServiceFixture f;
    quint32 next = 7;
    // The counter gives 7 and then 8, so only the last part of the two keys can differ.
    ReferralService referrals{*f.session.client, f.clock, [&next] {
                                  return next++;
                              }};
    const QString first = referrals.buildIdempotencyKey(u"c1"_s);
    const QString second = referrals.buildIdempotencyKey(u"c1"_s);
    QCOMPARE(f.clock.wallTime().toMSecsSinceEpoch(), kNow.toMSecsSinceEpoch());
    QVERIFY(first != second);
    // Sections 0 to 3 are "referral", "redeem", "c1" and the milliseconds; this split works
    // because the seed has no hyphen.
    QCOMPARE(first.section(u'-', 0, 3), second.section(u'-', 0, 3));
    // The clock moves the milliseconds.
    f.clock.advance(std::chrono::milliseconds(5));
    // Five milliseconds added to an ending of 123 give 128.
    QVERIFY(referrals.buildIdempotencyKey(u"c1"_s).contains(u"-1767268800128-"_s));
}

void TestReferralService::systemRandomIsUnpaddedHex()
{
    ServiceFixture f;
    // Without a third argument the service uses its own random source, so only the shape of the
    // value can be checked.
    ReferralService referrals{*f.session.client, f.clock};
    QSet<QString> randoms;
    for (int round = 0; round < 8; ++round) {
        const QString key = referrals.buildIdempotencyKey(u"c"_s);
        const QString random = key.section(u'-', -1);
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{1,8}$"_s).match(random).hasMatch(),
                 qPrintable(key));
        // A leading zero would mean padding, except where the whole value is zero.
        QVERIFY(!random.startsWith(u'0') || random == u"0");
        randoms.insert(random);
    }
    // The set drops duplicates, so this fails only if all eight draws were equal.
    QVERIFY(randoms.size() > 1);
}

void TestReferralService::moduleRegistersThePageAndTheAddressLoader()
{
    SessionFixture session;
    // The address is spelled referral_url here, while the summary test uses referralUrl; both
    // spellings must be read.
    session.service.route(
        "GET",
        "/api/referral/me",
        FakeResponse::json(Json::parse(R"({"referral_url": "https://k.invalid/r/DEMO"})")));
    session.signIn();
    AiSharingController sharing{*session.client, *session.controller};
    QTemporaryDir cacheFolder;
    ImageFileCache imageCache{cacheFolder.filePath(u"images"_s)};
    MediaFileCache mediaCache{cacheFolder.filePath(u"media"_s)};
    ManualClock clock;
    AppServices services{.config = session.config,
                         .messenger = session.appMessenger,
                         .preferences = *session.preferences,
                         .session = *session.controller,
                         .api = *session.client,
                         .aiSharing = sharing,
                         .imageCache = imageCache,
                         .mediaCache = mediaCache,
                         .clock = clock,
                         .versionInfo = {}};
    AppAreaRegistry areas;
    ReferralModule module{services, areas};
    const AppArea *area = areas.findSettings(SettingsDestination::referral);
    QVERIFY(area);
    QCOMPARE(area->id, u"referral"_s);
    QVERIFY(!area->rail);
    // The caller owns the returned widget. Each call must create a new one, since two owners of
    // the same page would delete it twice.
    std::unique_ptr<QWidget> first(area->page({}));
    std::unique_ptr<QWidget> second(area->page({}));
    QVERIFY(qobject_cast<ReferralRewardsPage *>(first.get()));
    QVERIFY(qobject_cast<ReferralRewardsPage *>(second.get()));
    QVERIFY(areas.referralAddressLoader());
    QCOMPARE(awaitTask(areas.referralAddressLoader()()), u"https://k.invalid/r/DEMO"_s);
    // Looking at the latest request keeps the check independent of any the pages may have sent
    // before it.
    const RecordedRequest last = session.service.requests("GET", "/api/referral/me").last();
    QCOMPARE(last.queryValue(u"page"), u"1"_s);
}

void TestReferralService::addressLoaderLetsFailuresThrough()
{
    ServiceFixture f;
    f.session.service.route("GET", "/api/referral/me", FakeResponse::json(Json::object()));
    // A reply without an address is a success with an empty string, which callers can tell apart
    // from the failure below.
    QCOMPARE(awaitTask(f.referrals.loadReferralUrl()), QString());
    // Routing the same method and path again replaces the earlier answer.
    f.session.service.route(
        "GET", "/api/referral/me", FakeResponse::json({{"message", "Server down"}}, 500));
    const ApiRequestException error = apiFailureOf(f.referrals.loadReferralUrl());
    QCOMPARE(error.statusCode(), std::optional(500));
    QCOMPARE(error.message(), u"Server down"_s);
}

// The module test creates widgets, which need the application object this macro sets up. The moc
// include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestReferralService)
#include "tst_referral_service.moc"
