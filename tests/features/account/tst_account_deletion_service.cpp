/*
 * Checks the account deletion client at two levels: JSON readers, writers and formatters are
 * called directly on literal input, and the service is driven over HTTP against a fake one. A
 * service test sets a route, awaits the coroutine, then looks at the record it returned or at the
 * request the fake recorded. Failures are flattened into prefixed text, so one table column can
 * state both the kind of exception and its message. Slots ending in _data fill the rows, and the
 * slot of the same name runs once per row.
 */
#include "core/api/fake_api_session.h"

#include "features/account/account_deletion_format.h"
#include "features/account/account_deletion_records.h"
#include "features/account/account_deletion_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/app_config.h"
#include "core/format_exception.h"
#include "core/http/http_client.h"
#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/json_snapshot.h"
#include "support/test_paths.h"

#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kSnapshots = TestPaths::source(KESTRIN_ACCOUNT_SNAPSHOTS);

// Everything one service test needs, wired together. Members are destroyed in reverse order of
// declaration, so the deletion service goes before the client it refers to, and the client before
// the transport and session it was built with. Keep that order when adding members.
struct DeletionFixture
{
    DeletionFixture()
    {
        AppConfig config = envDevConfig();
        // The address comes from this fixture's own fake service, so it has to be in the config
        // before the client is built from it; otherwise requests would go to the address of the
        // development environment.
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        deletion = std::make_unique<AccountDeletionService>(*client);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AccountDeletionService> deletion;
};

// Runs the task to its end and turns its outcome into text: an empty string for success, otherwise
// the message behind "format: ", "api: " or "other: ". A missing eligibility, for example, gives
// "format: Missing account deletion eligibility". The specific handlers stand before
// std::exception because the first matching handler wins. Something thrown that is not a
// std::exception passes through to the caller.
QString failureOf(QCoro::Task<> task)
{
    try {
        // A QCoro task can be moved but not copied, hence the move out of the by-value parameter.
        awaitTask(std::move(task));
    } catch (const FormatException &error) {
        return u"format: "_s + error.message();
    } catch (const ApiRequestException &error) {
        return u"api: "_s + error.message();
    } catch (const std::exception &error) {
        return u"other: "_s + QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared here as well
// as defined. A slot and its _data partner are tied together by name alone.
class TestAccountDeletionService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void statusReadsExactWireValues_data();
    void statusReadsExactWireValues();
    void billingReads_data();
    void billingReads();
    void camelCaseWinsUnlessNull();
    void requestDates();
    void candidateLabels_data();
    void candidateLabels();
    void membershipOnlyCount_data();
    void membershipOnlyCount();
    void dispositionLeavesOutTheTargetOfAClosure();
    void loadOverviewReadsTheAnswer();
    void loadOverviewFailures_data();
    void loadOverviewFailures();
    void requestBodyMatchesSnapshot();
    void requestSendsContentTypeAndTrimmedConfirmation();
    void idsStayOneSegment_data();
    void idsStayOneSegment();
    void resendNeedsEmailSentTrue_data();
    void resendNeedsEmailSentTrue();
    void challengeMustBeAText_data();
    void challengeMustBeAText();
    void apiErrorCode_data();
    void apiErrorCode();
    void blockerLabel_data();
    void blockerLabel();
    void formatDateTime_data();
    void formatDateTime();
    void statusLabels();
};

// Qt Test calls this slot once, ahead of the others, so the zone is in place before a date is
// converted. The variable applies to the whole process, and no slot resets it.
void TestAccountDeletionService::initTestCase()
{
    // Dates are shown in local time: fix the zone so the expected texts hold anywhere.
    qputenv("TZ", "Europe/Berlin");
}

void TestAccountDeletionService::statusReadsExactWireValues_data()
{
    // Each value is a piece of JSON text, so the raw string R"("canceled")" holds ten characters,
    // quotes included. The status travels as an int, which lets a mismatch be printed as two
    // numbers.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("status");
    QTest::newRow("canceled") << QByteArray(R"("canceled")")
                              << int(AccountDeletionStatus::canceled);
    // Matching is by exact spelling: the form with a double l and the one in capitals both end as
    // unknown, without an error.
    QTest::newRow("cancelled") << QByteArray(R"("cancelled")")
                               << int(AccountDeletionStatus::unknown);
    QTest::newRow("capitals") << QByteArray(R"("COOLING_OFF")")
                              << int(AccountDeletionStatus::unknown);
    QTest::newRow("cooling off") << QByteArray(R"("cooling_off")")
                                 << int(AccountDeletionStatus::coolingOff);
    QTest::newRow("with retention") << QByteArray(R"("completed_with_retention")")
                                    << int(AccountDeletionStatus::completedWithRetention);
    // A number is not taken as an index into the enum. Like null, it reads as unknown.
    QTest::newRow("number") << QByteArray("4") << int(AccountDeletionStatus::unknown);
    QTest::newRow("null") << QByteArray("null") << int(AccountDeletionStatus::unknown);
}

void TestAccountDeletionService::statusReadsExactWireValues()
{
    QFETCH(QByteArray, value);
    QFETCH(int, status);
    QCOMPARE(int(accountDeletionStatusFromJson(Json::parse(value.toStdString()))), status);
}

void TestAccountDeletionService::billingReads_data()
{
    // The two counts and the balance follow different rules. Counts take numbers or numeric text
    // and fall back to 0; the balance takes text only and falls back to "0.0000".
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("active");
    QTest::addColumn<qint64>("pastDue");
    QTest::addColumn<QString>("balance");
    QTest::newRow("empty") << QByteArray("{}") << qint64(0) << qint64(0) << u"0.0000"_s;
    // A numeric 12.5 is not converted to text. The balance gets its default, just as if the key
    // were missing.
    QTest::newRow("numeric balance")
        << QByteArray(R"({"balanceUsd": 12.5})") << qint64(0) << qint64(0) << u"0.0000"_s;
    QTest::newRow("snake balance trimmed")
        << QByteArray(R"({"balance_usd": "  3.5000 "})") << qint64(0) << qint64(0) << u"3.5000"_s;
    QTest::newRow("count as text")
        << QByteArray(R"({"activeSubscriptions": "3"})") << qint64(3) << qint64(0) << u"0.0000"_s;
    // Counts are cut toward zero, so 2.9 gives 2 and -1.7 gives -1, where rounding down would give
    // -2. Negative counts are not clamped. The row also mixes both key styles in one object, as
    // the style is looked up for each field separately.
    QTest::newRow("count truncated")
        << QByteArray(R"({"activeSubscriptions": 2.9, "past_due_subscriptions": -1.7})")
        << qint64(2) << qint64(-1) << u"0.0000"_s;
    // Text that is no number gives 0, and so does a boolean: true is not counted as 1.
    QTest::newRow("count not a number")
        << QByteArray(R"({"activeSubscriptions": "two", "pastDueSubscriptions": true})")
        << qint64(0) << qint64(0) << u"0.0000"_s;
}

void TestAccountDeletionService::billingReads()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, active);
    QFETCH(qint64, pastDue);
    QFETCH(QString, balance);
    const AccountDeletionBilling billing =
        AccountDeletionBilling::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(billing.activeSubscriptions, active);
    QCOMPARE(billing.pastDueSubscriptions, pastDue);
    QCOMPARE(billing.balanceUsd, balance);
}

void TestAccountDeletionService::camelCaseWinsUnlessNull()
{
    // A camel-case key holding null counts as absent, so the snake-case value "v2" is used. With
    // both set, the camel-case "v3" wins.
    const AccountDeletionEligibility nullFirst = AccountDeletionEligibility::fromJson(
        Json::parse(R"({"policyVersion": null, "policy_version": "v2"})"));
    QCOMPARE(nullFirst.policyVersion, u"v2"_s);
    const AccountDeletionEligibility both = AccountDeletionEligibility::fromJson(
        Json::parse(R"({"policyVersion": "v3", "policy_version": "v2"})"));
    QCOMPARE(both.policyVersion, u"v3"_s);
    // A mistyped camel-case value is still the one read: it gives the default.
    const AccountDeletionEligibility mistyped = AccountDeletionEligibility::fromJson(
        Json::parse(R"({"policyVersion": 7, "policy_version": "v2"})"));
    QCOMPARE(mistyped.policyVersion, QString());
    // Ids lose their surrounding spaces, so " o1 " becomes "o1". The account type falls back to
    // "organization" when the key is missing, as the empty object below shows.
    const AccountDeletionOrganization organization = AccountDeletionOrganization::fromJson(
        Json::parse(R"({"id": " o1 ", "account_type": "personal"})"));
    QCOMPARE(organization.id, u"o1"_s);
    QCOMPARE(organization.accountType, u"personal"_s);
    QCOMPARE(AccountDeletionOrganization::fromJson(Json::object()).accountType, u"organization"_s);
}

void TestAccountDeletionService::requestDates()
{
    // A bare number is not accepted as a date, so the optional expiry stays unset. The deadline is
    // not optional: without a value it becomes the epoch, 0 ms, expressed in local time, so
    // callers get a valid date rather than a null one.
    const AccountDeletionRequestSummary empty = AccountDeletionRequestSummary::fromJson(
        Json::parse(R"({"verificationExpiresAt": 1700000000})"));
    QCOMPARE(empty.deadlineAt.toMSecsSinceEpoch(), 0);
    QCOMPARE(empty.deadlineAt.timeSpec(), Qt::LocalTime);
    QVERIFY(!empty.verificationExpiresAt);
    QVERIFY(!empty.executeAfter);
    QCOMPARE(int(empty.status), int(AccountDeletionStatus::unknown));

    // The keys mix both styles on purpose of coverage: execute_after and last_error_code in snake
    // case, deadlineAt and verificationExpiresAt in camel case. The error code is trimmed, and the
    // fraction .250 must survive as 250 ms.
    const AccountDeletionRequestSummary full = AccountDeletionRequestSummary::fromJson(Json::parse(
        R"({"id": "r1", "status": "pending_email_verification",
            "execute_after": "2026-03-01T10:00:00Z", "deadlineAt": "2026-03-31T10:00:00Z",
            "last_error_code": " email_delivery_failed ",
            "verificationExpiresAt": "2026-02-01T10:30:00.250Z"})"));
    QCOMPARE(full.executeAfter->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    // QDateTime equality compares moments and ignores how they are expressed, so a value left in
    // UTC would pass the comparison above. This line is what proves the conversion to local time.
    QCOMPARE(full.executeAfter->timeSpec(), Qt::LocalTime);
    QCOMPARE(full.deadlineAt.toUTC(), QDateTime(QDate(2026, 3, 31), QTime(10, 0), Qt::UTC));
    QCOMPARE(full.lastErrorCode, std::optional(u"email_delivery_failed"_s));
    QCOMPARE(full.verificationExpiresAt->toUTC().time(), QTime(10, 30, 0, 250));
}

void TestAccountDeletionService::candidateLabels_data()
{
    // The label is the name followed by the e-mail in brackets. An empty e-mail drops the brackets
    // too, and a missing name gives "Member" rather than the user id.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("label");
    QTest::newRow("with e-mail") << QByteArray(R"({"displayName": "Ben", "email": "b@x.io"})")
                                 << u"Ben (b@x.io)"_s;
    QTest::newRow("empty e-mail") << QByteArray(R"({"display_name": "Ben", "email": ""})")
                                  << u"Ben"_s;
    QTest::newRow("no name") << QByteArray(R"({"user_id": "u2"})") << u"Member"_s;
}

void TestAccountDeletionService::candidateLabels()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, label);
    QCOMPARE(AccountDeletionTransferCandidate::fromJson(Json::parse(json.toStdString())).label(),
             label);
}

void TestAccountDeletionService::membershipOnlyCount_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qsizetype>("count");
    // The count is the shared organizations whose id is not among the business ones: a, b and c
    // without b leaves 2.
    QTest::newRow("one also business")
        << QByteArray(R"({"sharedOrganizations": [{"id": "a"}, {"id": "b"}, {"id": "c"}],
                          "businessOrganizations": [{"id": "b"}]})")
        << qsizetype(2);
    // Entries that are not objects, here 3 and "x", are dropped on reading. The two entries with
    // id "a" both count, so the result is 2 and not 1: ids are not made unique.
    QTest::newRow("duplicates count")
        << QByteArray(R"({"shared_organizations": [{"id": "a"}, {"id": "a"}, 3, "x"]})")
        << qsizetype(2);
    QTest::newRow("none") << QByteArray("{}") << qsizetype(0);
}

void TestAccountDeletionService::membershipOnlyCount()
{
    QFETCH(QByteArray, json);
    QFETCH(qsizetype, count);
    QCOMPARE(AccountDeletionEligibility::fromJson(Json::parse(json.toStdString()))
                 .membershipOnlyOrganizationCount(),
             count);
}

void TestAccountDeletionService::dispositionLeavesOutTheTargetOfAClosure()
{
    // No target is set here, and the key must then be absent from the JSON, not null or empty.
    // Because the dump is compared as text, key order matters too: organizationId comes before
    // action, so an object type that sorts its keys would fail.
    const AccountDeletionOrganizationDisposition close{
        .organizationId = u"o1"_s, .action = AccountDeletionOrganizationAction::closeOrganization};
    QCOMPARE(close.toJson().dump(), R"({"organizationId":"o1","action":"close_organization"})");
    const AccountDeletionOrganizationDisposition transfer{
        .organizationId = u"o2"_s,
        .action = AccountDeletionOrganizationAction::transferAdmin,
        .targetUserId = u"u9"_s};
    QCOMPARE(transfer.toJson().dump(),
             R"({"organizationId":"o2","action":"transfer_admin","targetUserId":"u9"})");
}

void TestAccountDeletionService::loadOverviewReadsTheAnswer()
{
    DeletionFixture fixture;
    // Each list in this answer carries one entry of the wrong type: "junk" among the blockers, 5
    // among the candidates and 3 among the providers. They must be skipped without failing the
    // whole answer, which leaves one blocker, one candidate and two providers.
    fixture.service.route(
        "GET", "/api/account/deletion/eligibility", FakeResponse::json(Json::parse(R"({
            "eligibility": {"eligible": true, "warnings": [{"code": "w"}],
                            "blockers": [{"code": "sole_organization_admin", "scope_name": "Acme",
                                          "scopeId": "o1"}, "junk"],
                            "businessOrganizations": [{"id": "o1", "name": "Acme",
                                "transfer_candidates": [{"userId": "u2"}, 5]}]},
            "active_request": {"id": "r1", "status": "cooling_off"},
            "oauth_providers": ["google", 3, "github"]})")));
    const AccountDeletionOverview overview = awaitTask(fixture.deletion->loadOverview());
    QCOMPARE(overview.eligibility.blockers.size(), 1);
    QCOMPARE(overview.eligibility.blockers[0].scopeName, std::optional(u"Acme"_s));
    QCOMPARE(overview.eligibility.businessOrganizations[0].transferCandidates.size(), 1);
    QCOMPARE(overview.openRequest->id, u"r1"_s);
    QCOMPARE(overview.oauthProviders, QStringList({u"google"_s, u"github"_s}));

    // The same route is set again, and the next call has to get this new answer. An active request
    // that is text instead of an object reads as no request, and null providers read as an empty
    // list.
    fixture.service.route(
        "GET",
        "/api/account/deletion/eligibility",
        FakeResponse::json(Json::parse(R"({"eligibility": {}, "active_request": "r1",
                                            "oauth_providers": null})")));
    const AccountDeletionOverview plain = awaitTask(fixture.deletion->loadOverview());
    QVERIFY(!plain.openRequest);
    QVERIFY(plain.oauthProviders.isEmpty());
}

void TestAccountDeletionService::loadOverviewFailures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("failure");
    // The eligibility object is the one part the overview cannot do without: a missing key and a
    // list in its place give the same failure.
    QTest::newRow("no eligibility") << QByteArray(R"({"active_request": null})")
                                    << u"format: Missing account deletion eligibility"_s;
    QTest::newRow("eligibility a list") << QByteArray(R"({"eligibility": []})")
                                        << u"format: Missing account deletion eligibility"_s;
    // Providers may be null, but any other value that is not a list is an error. This is stricter
    // than the handling of single wrong entries inside the list, which are skipped.
    QTest::newRow("providers a text")
        << QByteArray(R"({"eligibility": {}, "oauth_providers": "google"})")
        << u"format: oauth_providers is not a list"_s;
    QTest::newRow("providers an object")
        << QByteArray(R"({"eligibility": {}, "oauth_providers": {"google": true}})")
        << u"format: oauth_providers is not a list"_s;
}

void TestAccountDeletionService::loadOverviewFailures()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    DeletionFixture fixture;
    fixture.service.route("GET",
                          "/api/account/deletion/eligibility",
                          FakeResponse::json(Json::parse(answer.toStdString())));
    // The wrapping coroutine discards the overview, turning its task into the Task<> that
    // failureOf takes. It reaches the fixture through the lambda's capture, so the lambda must
    // outlive the coroutine. It does, because failureOf finishes the task within the same full
    // expression.
    QCOMPARE(failureOf([&fixture]() -> QCoro::Task<> {
                 co_await fixture.deletion->loadOverview();
             }()),
             failure);
}

void TestAccountDeletionService::requestBodyMatchesSnapshot()
{
    const AccountDeletionAcknowledgements acks{.irreversibleAfterProcessing = true,
                                               .billingReviewed = true,
                                               .retentionReviewed = true,
                                               .personalWorkspaceReviewed = true};
    // org-b is listed before org-a, and the confirmation below has outer spaces and capitals, so
    // the snapshot pins how order, spaces and case come out. One entry has a target and the other
    // has none, which covers both shapes.
    const QList<AccountDeletionOrganizationDisposition> dispositions{
        {.organizationId = u"org-b"_s,
         .action = AccountDeletionOrganizationAction::transferAdmin,
         .targetUserId = u"user-2"_s},
        {.organizationId = u"org-a"_s,
         .action = AccountDeletionOrganizationAction::closeOrganization},
    };
    KESTRIN_VERIFY_SNAPSHOT(
        kSnapshots,
        u"account_deletion_request"_s,
        AccountDeletionService::requestBody(
            acks, u"  Ada@Example.com "_s, dispositions, u"zh"_s, u"2026-01"_s));
    // A regional tag is not shortened to its language: "zh-CN" is sent as "en". A caller that
    // wants Chinese has to pass exactly "zh".
    QCOMPARE(AccountDeletionService::requestBody(acks, u"x"_s, {}, u"zh-CN"_s, {})["locale"].dump(),
             R"("en")");
}

void TestAccountDeletionService::requestSendsContentTypeAndTrimmedConfirmation()
{
    DeletionFixture fixture;
    fixture.service.route(
        "POST",
        "/api/account/deletion-requests",
        FakeResponse::json(
            Json::parse(R"({"request": {"id": "r1", "status": "pending_email_verification"}})")));
    // The confirmation goes in as " sso:abc " and must reach the wire as "sso:abc". The
    // dispositions are empty, and the body still has to carry the key with [] instead of leaving
    // it out.
    const AccountDeletionRequestSummary request =
        awaitTask(fixture.deletion->requestDeletion({}, u" sso:abc "_s, {}, u"en"_s, u"v1"_s));
    QCOMPARE(request.id, u"r1"_s);
    const RecordedRequest sent = fixture.service.requests().last();
    QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
    const Json body = Json::parse(sent.body.toStdString());
    QCOMPARE(body["confirmation"].dump(), R"("sso:abc")");
    QCOMPARE(body["organization_dispositions"].dump(), "[]");

    // An answer that is valid JSON but has no request counts as a failure, so the caller never
    // receives a blank summary as if the deletion had been filed.
    fixture.service.route(
        "POST", "/api/account/deletion-requests", FakeResponse::json({{"ok", true}}));
    QCOMPARE(failureOf([&fixture]() -> QCoro::Task<> {
                 co_await fixture.deletion->requestDeletion({}, u"a"_s, {}, u"en"_s, {});
             }()),
             u"format: Missing account deletion request"_s);
}

void TestAccountDeletionService::idsStayOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("target");
    // Unencoded, the slash would add a path segment and the question mark would start a query, so
    // the request would reach another address. The equals sign is encoded as well, giving
    // a%3Fb%3D1.
    QTest::newRow("slash") << u"a/b"_s << u"/api/account/deletion-requests/a%2Fb/cancel"_s;
    QTest::newRow("query") << u"a?b=1"_s << u"/api/account/deletion-requests/a%3Fb%3D1/cancel"_s;
}

void TestAccountDeletionService::idsStayOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QString, target);
    DeletionFixture fixture;
    // The wildcard serves both calls below, so one answer has to satisfy both: cancelling reads
    // the request, and resending also needs email_sent.
    fixture.service.route(
        "POST",
        "/api/account/deletion-requests/*",
        FakeResponse::json(
            Json::parse(R"({"email_sent": true, "request": {"id": "r", "status": "canceled"}})")));
    const AccountDeletionRequestSummary canceled = awaitTask(fixture.deletion->cancelRequest(id));
    QCOMPARE(int(canceled.status), int(AccountDeletionStatus::canceled));
    // The target is compared in its encoded form. A decoded path would show a/b whether or not the
    // slash had been escaped.
    QCOMPARE(QString::fromLatin1(fixture.service.requests().last().target), target);
    QCOMPARE(fixture.service.requests().last().header("content-type"),
             QByteArray("application/json"));
    awaitTask(fixture.deletion->resendVerificationEmail(id));
    // replace() edits its string in place, so it works on a copy. For the first row the expected
    // target becomes /api/account/deletion-requests/a%2Fb/resend.
    QCOMPARE(QString::fromLatin1(fixture.service.requests().last().target),
             QString(target).replace(u"/cancel"_s, u"/resend"_s));
}

void TestAccountDeletionService::resendNeedsEmailSentTrue_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("failure");
    // Success needs the boolean true together with a request object. The text "true", a missing
    // request and false all end in the same message, so the caller cannot tell these cases apart
    // by it.
    QTest::newRow("sent") << QByteArray(R"({"email_sent": true, "request": {"id": "r"}})")
                          << QString();
    QTest::newRow("text true") << QByteArray(R"({"email_sent": "true", "request": {"id": "r"}})")
                               << u"format: Verification email was not sent"_s;
    QTest::newRow("no request") << QByteArray(R"({"email_sent": true})")
                                << u"format: Verification email was not sent"_s;
    QTest::newRow("false") << QByteArray(R"({"email_sent": false, "request": {"id": "r"}})")
                           << u"format: Verification email was not sent"_s;
}

void TestAccountDeletionService::resendNeedsEmailSentTrue()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    DeletionFixture fixture;
    fixture.service.route("POST",
                          "/api/account/deletion-requests/r/resend",
                          FakeResponse::json(Json::parse(answer.toStdString())));
    QCOMPARE(failureOf([&fixture]() -> QCoro::Task<> {
                 co_await fixture.deletion->resendVerificationEmail(u"r"_s);
             }()),
             failure);
}

void TestAccountDeletionService::challengeMustBeAText_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("failure");
    // Only text with something in it is accepted as a challenge. An empty string fails just as a
    // number does, and with the same message.
    QTest::newRow("text") << QByteArray(R"({"challenge": "ch-1"})") << QString();
    QTest::newRow("empty") << QByteArray(R"({"challenge": ""})")
                           << u"format: Missing deletion reauthentication challenge"_s;
    QTest::newRow("number") << QByteArray(R"({"challenge": 5})")
                            << u"format: Missing deletion reauthentication challenge"_s;
}

void TestAccountDeletionService::challengeMustBeAText()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    DeletionFixture fixture;
    fixture.service.route("POST",
                          "/api/account/deletion/reauth",
                          FakeResponse::json(Json::parse(answer.toStdString())));
    QCOMPARE(failureOf([&fixture]() -> QCoro::Task<> {
                 co_await fixture.deletion->createReauthChallenge();
             }()),
             failure);
    // This holds for the failing rows too: the request has already gone out by the time its answer
    // is judged.
    QCOMPARE(fixture.service.requests().last().header("content-type"),
             QByteArray("application/json"));
}

void TestAccountDeletionService::apiErrorCode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    // The lookup goes in order: error as text, then the code inside an error object, then the code
    // at the top level. Here "rate_limited" wins over "x".
    QTest::newRow("error text") << QByteArray(R"({"error": "rate_limited", "code": "x"})")
                                << u"rate_limited"_s;
    QTest::newRow("error object") << QByteArray(R"({"error": {"code": "rate_limited"}})")
                                  << u"rate_limited"_s;
    // A code that is not text is passed over, so the 4 inside error is ignored and the outer "c"
    // is used.
    QTest::newRow("own code") << QByteArray(R"({"error": {"code": 4}, "code": "c"})") << u"c"_s;
    QTest::newRow("none") << QByteArray(R"({"error": 4})") << QString();
    QTest::newRow("not an object") << QByteArray(R"(["rate_limited"])") << QString();
}

void TestAccountDeletionService::apiErrorCode()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    // A missing code arrives as an empty optional. value_or turns it into the empty string that
    // the last two rows expect.
    QCOMPARE(
        AccountDeletionFormat::apiErrorCode(Json::parse(body.toStdString())).value_or(QString()),
        code);
}

void TestAccountDeletionService::blockerLabel_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("label");
    QTest::newRow("sole admin") << false << u"sole_organization_admin"_s << u"Acme"_s
                                << u"Assign another administrator for Acme."_s;
    // A missing scope name is put in as empty text, which leaves the space before the full stop.
    // The sentence itself is still shown.
    QTest::newRow("sole admin without name") << false << u"sole_organization_admin"_s << QString()
                                             << u"Assign another administrator for ."_s;
    // The expected text is taken from the string table itself, so this row checks which string is
    // chosen and that the name is passed on, not the Chinese wording.
    QTest::newRow("sole admin zh")
        << true << u"sole_organization_admin"_s << u"Acme"_s
        << AppStrings::chinese().accountDeletionSoleAdminBlocker(u"Acme"_s);
    // A code without a sentence of its own is shown as it is, in either language, behind the scope
    // name and a colon if there is one.
    QTest::newRow("other with scope")
        << false << u"open_dispute"_s << u"Card"_s << u"Card: open_dispute"_s;
    QTest::newRow("other without scope")
        << true << u"open_dispute"_s << QString() << u"open_dispute"_s;
}

void TestAccountDeletionService::blockerLabel()
{
    QFETCH(bool, chinese);
    QFETCH(QString, code);
    QFETCH(QString, scope);
    QFETCH(QString, label);
    const AppStrings &strings = chinese ? AppStrings::chinese() : AppStrings::english();
    // The table uses an empty string to stand for no scope, and it is turned into an unset
    // optional here.
    const AccountDeletionIssue issue{
        .code = code, .scopeName = scope.isEmpty() ? std::nullopt : std::optional(scope)};
    QCOMPARE(AccountDeletionFormat::blockerLabel(strings, issue), label);
}

void TestAccountDeletionService::formatDateTime_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << false << u"Mar 5, 2026 3:07\u202fPM"_s;
    QTest::newRow("zh") << true << u"2026\u5e743\u67085\u65e5 15:07"_s;
}

void TestAccountDeletionService::formatDateTime()
{
    QFETCH(bool, chinese);
    QFETCH(QString, text);
    // 14:07 UTC is 15:07 in Berlin in March.
    const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7, 30), Qt::UTC);
    QString shown = AccountDeletionFormat::formatDateTime(
        chinese ? AppStrings::chinese() : AppStrings::english(), moment);
    // Locale data differ in the space before "PM"; the words and figures must not.
    shown.replace(u' ', u'\u202f');
    // The expected text needs the same replacement, since its ordinary spaces, as in "Mar 5,
    // 2026", would otherwise differ from those just changed in the shown text.
    text.replace(u' ', u'\u202f');
    QCOMPARE(shown, text);
}

void TestAccountDeletionService::statusLabels()
{
    const AppStrings &en = AppStrings::english();
    // Completion with retained data is shown with the same words as plain completion, while an
    // unknown status reads as a failed request. A status the client does not recognise is
    // therefore never presented as a success.
    QCOMPARE(AccountDeletionFormat::statusLabel(en, AccountDeletionStatus::completedWithRetention),
             AccountDeletionFormat::statusLabel(en, AccountDeletionStatus::completed));
    QCOMPARE(AccountDeletionFormat::statusLabel(en, AccountDeletionStatus::unknown),
             u"Deletion request could not be completed"_s);
    QCOMPARE(AccountDeletionFormat::statusLabel(en, AccountDeletionStatus::coolingOff),
             u"Deletion scheduled \u2014 cancellation window active"_s);
    // Cancelling is still offered once a request is approved, but no longer when processing has
    // begun.
    QVERIFY(AccountDeletionFormat::canCancel(AccountDeletionStatus::approved));
    QVERIFY(!AccountDeletionFormat::canCancel(AccountDeletionStatus::processing));
}

// This main creates a QCoreApplication, so no display is needed. The .moc file is included after
// it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestAccountDeletionService)
#include "tst_account_deletion_service.moc"
