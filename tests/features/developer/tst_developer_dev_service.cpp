/*
 * Drives the key client against an in-process service, from loading the seeded keys to hitting the
 * limit. Session, config and transport feed one ApiClient, and ApiKeyService sends its calls
 * through it. The steps form one story on shared service state, so their order matters: each count
 * relies on the keys created or revoked before it.
 */
#include "core/api/fake_api_session.h"

#include "dev_service/developer.h"
#include "dev_service_fixtures.h"

#include "features/developer/api_key_service.h"

#include "core/api/api_client.h"
#include "core/app_config.h"
#include "core/http/http_client.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The development service's keys, through the client: state per organisation, the secret
// answered once, the limit of ten.
class TestDeveloperDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysKeepStatePerOrganisation();
};

void TestDeveloperDevService::keysKeepStatePerOrganisation()
{
    FakeService service;
    registerDeveloperDevService(service, DevServiceFixtures());
    FakeApiSession session;
    HttpClient transport;
    AppConfig config = envDevConfig();
    config.apiBaseUrl = service.baseUrl();
    ApiClient client(session, config, transport);
    ApiKeyService keys(client);

    const QList<ApiKeyRecord> seeded = awaitTask(keys.loadKeys());
    QCOMPARE(seeded.size(), 4);
    const CreatedApiKey created = awaitTask(keys.createKey(u"Demo"_s, QString()));
    QVERIFY(created.key.startsWith(u"pzk-"_s));
    QList<ApiKeyRecord> listed = awaitTask(keys.loadKeys());
    QCOMPARE(listed.size(), 5);
    QCOMPARE(listed.first().name, u"Demo"_s);
    // The display prefix must be the start of the secret and shorter than it, so the list
    // identifies a key without giving it away.
    QVERIFY(created.key.startsWith(listed.first().displayPrefix));
    QVERIFY(created.key != listed.first().displayPrefix);
    // The listing never carries the secret again.
    const std::optional<Json> answer = parseJson(
        QByteArray::fromStdString(Json(awaitTask(client.get(u"/api/api-keys"_s)).json()).dump()));
    QVERIFY(answer && !answer->at(0).contains("key"));

    awaitTask(keys.revokeKey(listed.first().id));
    listed = awaitTask(keys.loadKeys());
    QCOMPARE(listed.first().status, ApiKeyStatus::revoked);

    // A revoked key keeps its place in the list and still counts: 4 seeded, 1 revoked "Demo" and
    // these 5 make 10, so the next create is refused.
    for (int i = 0; i < 5; ++i)
        awaitTask(keys.createKey(u"More"_s, QString()));
    const ApiRequestException limit = apiFailureOf(keys.createKey(u"Eleventh"_s, QString()));
    QVERIFY(limit.body()->value("error", Json()) == Json("resource_limit_exceeded"));
    QVERIFY(limit.body()->value("used", Json()) == Json(10));
    QVERIFY(limit.body()->value("limit", Json()) == Json(10));
    // The organisation is already full here, yet the answer is about the name: a blank name is
    // refused before the limit is looked at.
    const ApiRequestException blank = apiFailureOf(keys.createKey(u" "_s, QString()));
    QVERIFY(blank.body()->value("error", Json()) == Json("api_key_name_required"));

    // Another organisation starts from the seeded keys.
    session.currentOrg = u"org-other"_s;
    QCOMPARE(awaitTask(keys.loadKeys()).size(), 4);
}

QTEST_GUILESS_MAIN(TestDeveloperDevService)
#include "tst_developer_dev_service.moc"
