/*
 * Runs the client's organization and deletion services against the development service loaded with
 * its fixtures, so the fixture data and the code that reads them are checked together. The
 * organization tests share a fixture that is rebuilt around each test, while the deletion tests
 * sign in to a session of their own through devSession. Several tests change something and then
 * read it back, which relies on the service keeping its state between calls.
 */
#include "org_service_fixture.h"

#include "core/api/api_request_exception.h"
#include "features/account/account_deletion_format.h"
#include "features/account/account_deletion_service.h"

#include "dev_service/account.h"
#include "dev_service/auth.h"
#include "support/session_fixture.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// The development service's organisation fixtures, read by the service as the app would.
class TestAccountDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void teamShowsEveryKindOfMember();
    void quotaChangesAreKept();
    void auditPagesThroughEveryAction();
    void auditFiltersByAction();
    void otherOrganisationsAreRefused();
    void deletionRequestsResendAndCancel();
    void ssoDemoIsBlocked();

private:
    // Holds a value only between init() and cleanup(), so it is usable inside the test slots
    // alone.
    std::unique_ptr<OrgServiceFixture> m_fixture;
};

// Qt Test calls this before each test function, so a quota changed in one test cannot reach the
// next. If the fixtures fail to load, QVERIFY2 marks the failure and the test function is not run.
void TestAccountDevService::init()
{
    m_fixture = std::make_unique<OrgServiceFixture>();
    m_fixture->session.currentOrg = u"org-kestrel-team"_s;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TestAccountDevService::cleanup()
{
    m_fixture.reset();
}

void TestAccountDevService::teamShowsEveryKindOfMember()
{
    const MemberQuotaSnapshot snapshot = awaitTask(m_fixture->organizations->loadMemberQuotas());
    QVERIFY(snapshot.quota && snapshot.quota->cycle && snapshot.quota->totalUsd);
    QVERIFY(snapshot.members.size() >= 6);
    // Each flag is raised if at least one member shows that state, and one member may raise
    // several. All six must be up at the end, so removing a member from the fixture data can fail
    // this test.
    bool withoutConfig = false, frozen = false, tagged = false, over = false, atLimit = false;
    bool nearThreshold = false;
    for (const MemberQuotaMember &member : snapshot.members) {
        withoutConfig |= !member.config;
        frozen |= member.isFrozen();
        tagged |= member.config && !member.config->tags.isEmpty();
        over |= member.pct && *member.pct > 100;
        atLimit |= member.pct && *member.pct == 100;
        // Just under the threshold means from 79 up to, but not including, 80: 79.5 counts and 80
        // does not. The pointer-like check comes first because the percentage is optional.
        nearThreshold |= member.pct && *member.pct < 80 && *member.pct >= 79;
    }
    QVERIFY(withoutConfig && frozen && tagged && over && atLimit && nearThreshold);
    const MemberActivity activity =
        awaitTask(m_fixture->organizations->loadMemberActivity(snapshot.members[0].userId));
    QVERIFY(!activity.byDay.isEmpty() && !activity.byModel.isEmpty());
}

void TestAccountDevService::quotaChangesAreKept()
{
    MemberQuotaUpdate update;
    update.quotaUsd = Json(7.5);
    update.status = MemberQuotaStatus::frozen;
    update.tags = {u"bots"_s};
    // The id contains /, ? and #, which each have a meaning of their own in a URL. Finding the
    // same id in the data loaded next shows that it went through whole.
    awaitTask(m_fixture->organizations->saveMemberQuota(update, u"team/lead?x#1"_s));
    const MemberQuotaSnapshot snapshot = awaitTask(m_fixture->organizations->loadMemberQuotas());
    const auto found = std::find_if(
        snapshot.members.cbegin(), snapshot.members.cend(), [](const MemberQuotaMember &member) {
            return member.userId == u"team/lead?x#1";
        });
    QVERIFY(found != snapshot.members.cend());
    QVERIFY(found->config);
    // 7.5 has an exact binary form, so comparing doubles for equality is sound here. A value such
    // as 0.1 could depend on how it was converted.
    QCOMPARE(found->config->quotaUsd, std::optional<double>(7.5));
    QVERIFY(found->isFrozen());
    QCOMPARE(found->config->tags, QStringList{u"bots"_s});
    // Saving a quota must also leave an audit entry, and the first page starts with the newest
    // one. With neither filter nor cursor, that entry is the first event.
    const OrgAuditPage newest =
        awaitTask(m_fixture->organizations->loadAuditEvents(std::nullopt, std::nullopt));
    QCOMPARE(newest.events.constFirst().action, OrgAuditAction::quotaSet);
    QCOMPARE(newest.events.constFirst().targetUserId, std::optional<QString>(u"team/lead?x#1"_s));
}

void TestAccountDevService::auditPagesThroughEveryAction()
{
    QSet<int> actions;
    qsizetype total = 0;
    std::optional<OrgAuditCursor> cursor;
    int pages = 0;
    // The first call has no cursor, and each later call passes the one from the page before until
    // none comes back. The limit of 20 pages ends the test if a cursor keeps returning.
    do {
        const OrgAuditPage page =
            awaitTask(m_fixture->organizations->loadAuditEvents(std::nullopt, cursor));
        for (const OrgAuditEvent &event : page.events)
            actions.insert(int(event.action));
        total += page.events.size();
        cursor = page.nextCursor;
        ++pages;
    } while (cursor && pages < 20);
    // The bounds are tied to the fixture data: 40 to 50 events covering seven different actions.
    // Needing more than one page makes sure that the cursor was really used.
    QVERIFY(total >= 40 && total <= 50);
    QCOMPARE(actions.size(), 7);
    QVERIFY(!actions.contains(int(OrgAuditAction::unknown)));
    QVERIFY(pages > 1);
}

void TestAccountDevService::auditFiltersByAction()
{
    const OrgAuditPage page = awaitTask(
        m_fixture->organizations->loadAuditEvents(OrgAuditAction::memberTag, std::nullopt));
    // Without this check an empty page would pass, since the loop below would have nothing to
    // compare.
    QVERIFY(!page.events.isEmpty());
    for (const OrgAuditEvent &event : page.events)
        QCOMPARE(event.action, OrgAuditAction::memberTag);
}

void TestAccountDevService::otherOrganisationsAreRefused()
{
    // Replaces the organization chosen in init(). The change comes after the services were built
    // and must still apply to the next call, which is refused with 403.
    m_fixture->session.currentOrg = u"org-harbor-studio"_s;
    const ApiRequestException failure = apiFailureOf(m_fixture->organizations->loadMemberQuotas());
    QCOMPARE(failure.statusCode(), std::optional<int>(403));
}

namespace {

// Signed in to the development service as the given account.
std::unique_ptr<SessionFixture>
devSession(const QString &email, const QString &password, const QString &id)
{
    auto session = std::make_unique<SessionFixture>();
    DevServiceFixtures fixtures;
    // QVERIFY cannot be used here, because it returns without a value and this function has to
    // return one. A null pointer reports the failure instead, and callers must check for it before
    // use.
    if (!fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
        return nullptr;
    fixtures.applyTo(session->service);
    // The account has to exist before the sign-in below, and the profile is loaded only once that
    // has succeeded.
    session->auth.addAccount(email, password, id);
    session->initialize();
    awaitTask(session->controller->signInWithPassword(email, password, std::nullopt));
    awaitTask(session->controller->loadProfile());
    return session;
}

} // namespace

void TestAccountDevService::deletionRequestsResendAndCancel()
{
    const std::unique_ptr<SessionFixture> session =
        devSession(DevServiceDemo::kEmail, DevServiceDemo::kPassword, DevServiceDemo::kUserId);
    QVERIFY(session);
    AccountDeletionService deletion(*session->client);
    const AccountDeletionOverview overview = awaitTask(deletion.loadOverview());
    QVERIFY(overview.oauthProviders.isEmpty());
    QVERIFY(!overview.openRequest);
    QVERIFY(overview.eligibility.blockers.isEmpty());
    QCOMPARE(overview.eligibility.businessOrganizations.size(), 1);
    // A reference into overview, which stays alive and unchanged to the end of the test. The later
    // answers go into objects of their own.
    const AccountDeletionBusinessOrganization &team = overview.eligibility.businessOrganizations[0];
    QCOMPARE(team.transferCandidates.size(), 2);
    QCOMPARE(overview.eligibility.membershipOnlyOrganizationCount(), 1);

    // The confirmation is the account's e-mail in capitals and is still accepted. Administration
    // passes to the first transfer candidate, and the policy version is the one just read from the
    // overview.
    const AccountDeletionRequestSummary created = awaitTask(
        deletion.requestDeletion({.irreversibleAfterProcessing = true},
                                 DevServiceDemo::kEmail.toUpper(),
                                 {{.organizationId = team.id,
                                   .action = AccountDeletionOrganizationAction::transferAdmin,
                                   .targetUserId = team.transferCandidates[0].userId}},
                                 u"en"_s,
                                 overview.eligibility.policyVersion));
    QCOMPARE(int(created.status), int(AccountDeletionStatus::pendingEmailVerification));
    QVERIFY(created.verificationExpiresAt);
    const AccountDeletionOverview open = awaitTask(deletion.loadOverview());
    QCOMPARE(open.openRequest->id, created.id);

    // Resending straight after the request was created comes too early and is refused with 429.
    // The body carries the code that apiErrorCode reads.
    const ApiRequestException limited = apiFailureOf(deletion.resendVerificationEmail(created.id));
    QCOMPARE(limited.statusCode(), std::optional(429));
    QCOMPARE(AccountDeletionFormat::apiErrorCode(*limited.body()),
             std::optional(u"rate_limited"_s));

    QVERIFY(!awaitTask(deletion.createReauthChallenge()).isEmpty());
    awaitTask(deletion.cancelRequest(created.id));
    // After cancelling, the overview no longer reports an open request, though it did before.
    QVERIFY(!awaitTask(deletion.loadOverview()).openRequest);
}

void TestAccountDevService::ssoDemoIsBlocked()
{
    const std::unique_ptr<SessionFixture> session = devSession(
        DevServiceSsoDemo::kEmail, DevServiceSsoDemo::kPassword, DevServiceSsoDemo::kUserId);
    QVERIFY(session);
    AccountDeletionService deletion(*session->client);
    const AccountDeletionOverview overview = awaitTask(deletion.loadOverview());
    QCOMPARE(overview.oauthProviders, QStringList{u"google"_s});
    // The size is checked before the element is used, as indexing an empty list is not allowed.
    QCOMPARE(overview.eligibility.blockers.size(), 1);
    QCOMPARE(overview.eligibility.blockers[0].code, u"sole_organization_admin"_s);
    QCOMPARE(overview.eligibility.blockers[0].scopeName, std::optional(u"Lantern Lab"_s));
}

QTEST_MAIN(TestAccountDevService)
#include "tst_account_dev_service.moc"
