/*
 * Runs AppVersionService against a FakeService and looks at what check() returns, throws and
 * sends. Each test sets a canned answer for the version path, points a config at the fake, and
 * drives the coroutine to its end with awaitTask. The route has to be set before the check is
 * awaited, and the recorded request is read after it.
 */
#include "core/app_version_info.h"
#include "core/http/api_transport.h"
#include "core/http/http_exception.h"
#include "core/version/app_version_service.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Only the base address differs from the dev config, and it comes from the fake, which must
// therefore be constructed first.
AppConfig configFor(const FakeService &service)
{
    AppConfig config = envDevConfig();
    config.apiBaseUrl = service.baseUrl();
    return config;
}

} // namespace

// Each test has a FakeService of its own, so no route or recorded request carries over.
class TestAppVersionService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asksWithTheRunningBuild();
    void noUpdate();
    void failsOnBadStatus();
    void totalLimitEndsAWaitingCheck();
};

void TestAppVersionService::asksWithTheRunningBuild()
{
    FakeService service;
    service.route("GET",
                  AppVersionService::kVersionPath,
                  FakeResponse::json({{"data",
                                       {{"upgradeType", "force"},
                                        {"latestVersion", "2.0.0"},
                                        {"latestBuildNumber", "42"},
                                        {"downloadUrl", "/downloads/kestrin.tar.gz"}}}}));
    // Declared after the fake, so it is destroyed first, while the fake still exists.
    AppVersionService versions(configFor(service), createApiTransport());

    const std::optional<AppVersionUpdate> update = awaitTask(versions.check());

    // QVERIFY leaves the test on failure, which guards the dereferences below.
    QVERIFY(update);
    QVERIFY(update->force);
    QCOMPARE(update->latestVersion, QStringLiteral("2.0.0"));
    QCOMPARE(update->latestBuildNumber, 42);
    // The answer holds only a path; the check resolves it against the configured base address.
    QCOMPARE(update->downloadUrl, service.url(u"/downloads/kestrin.tar.gz").toString());
    const RecordedRequest request = service.lastRequest();
    // Expected values come from the running build, so a version change needs no edit here.
    const AppVersionInfo running = AppVersionInfo::fromPlatform(AppEnvironment::dev);
    QCOMPARE(request.queryValue(u"currentVersion"), running.version);
    QCOMPARE(request.queryValue(u"currentBuild"), running.buildNumber);
    // Nothing of the session goes to the version check.
    for (const char *name : {"authorization", "x-org-id", "x-vantle-client"})
        QVERIFY2(!request.hasHeader(name), name);
}

void TestAppVersionService::noUpdate()
{
    FakeService service;
    service.route(
        "GET", AppVersionService::kVersionPath, FakeResponse::json({{"upgrade_type", "none"}}));
    AppVersionService versions(configFor(service), createApiTransport());

    // No update is an ordinary empty result, not an exception.
    QCOMPARE(awaitTask(versions.check()), std::nullopt);
}

void TestAppVersionService::failsOnBadStatus()
{
    FakeService service;
    service.route("GET",
                  AppVersionService::kVersionPath,
                  FakeResponse::error(503, QStringLiteral("down"), QStringLiteral("Down")));
    AppVersionService versions(configFor(service), createApiTransport());

    try {
        awaitTask(versions.check());
        // QFAIL by default records the failure and returns; it does not throw into the handler
        // below.
        QFAIL("a 503 must fail the check");
    } catch (const HttpException &error) {
        // Checked first, since a mismatch leaves the test before response() is dereferenced.
        QCOMPARE(error.kind(), HttpFailureKind::badResponse);
        QCOMPARE(error.response()->statusCode, 503);
    }
}

void TestAppVersionService::totalLimitEndsAWaitingCheck()
{
    FakeService service;
    // The 3000 ms delay outlasts the 300 ms total but not the 10 s receive limit, so only the
    // total can end this check.
    service.route("GET",
                  AppVersionService::kVersionPath,
                  FakeResponse::json({{"upgradeType", "OPTIONAL"}}).withDelay(3000));
    // The transport would wait far longer than the whole check may take.
    AppVersionService versions(
        configFor(service), createApiTransport(), {.send = 10s, .receive = 10s, .total = 300ms});
    QElapsedTimer clock;
    clock.start();

    try {
        awaitTask(versions.check());
        QFAIL("the check must time out");
    } catch (const HttpException &error) {
        // Running out of the total limit is reported with the same kind as a receive timeout.
        QCOMPARE(error.kind(), HttpFailureKind::receiveTimeout);
    }
    // 2000 ms leaves slack over the 300 ms limit yet stays under the 3000 ms delay, so passing
    // shows the check did not wait for the answer.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestAppVersionService)
#include "tst_app_version_service.moc"
