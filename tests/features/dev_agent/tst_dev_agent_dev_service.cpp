#include "core/json.h"
#include "preparation_scripts_fixture.h"
#include "support/dev_service_fixtures.h"
#include "support/fake_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestDevAgentDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void personalWorkspaceSignsIn();
    void teamIsApprovedForAnotherOrganisation();
    void verificationPageIsServed();
    void gatewayAnswersOnlyIssuedTokens();

private:
    QString origin() const { return m_service->url(u"").toString(QUrl::StripTrailingSlash); }
    // Status of a POST to path with the given headers.
    int post(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &headers);

    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreparationScriptsFixture> m_scripts;
};

void TestDevAgentDevService::initTestCase()
{
    if (!PreparationScriptsFixture::nodeInstalled())
        QSKIP("Node.js 22.13.0 and 22.12.0 are installed by scripts/install-test-node.sh");
}

void TestDevAgentDevService::init()
{
    m_service = std::make_unique<FakeService>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(QStringLiteral(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(*m_service);
    m_dir = std::make_unique<QTemporaryDir>();
    m_scripts = std::make_unique<PreparationScriptsFixture>(m_dir->path());
    QVERIFY(m_scripts->written);
}

void TestDevAgentDevService::cleanup()
{
    m_scripts.reset();
    m_dir.reset();
    m_service.reset();
}

int TestDevAgentDevService::post(const QString &path,
                                 const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager network;
    QNetworkRequest request(m_service->url(path));
    request.setRawHeader("content-type", "application/json");
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network.post(request, QByteArray("{\"input\":\"hi\"}"));
    QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

void TestDevAgentDevService::personalWorkspaceSignsIn()
{
    const PreparationScriptsFixture::Run run =
        m_scripts->prepare(origin(), u"user-demo"_s, u"personal-user-demo"_s);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.lines.value(0).startsWith(u"kestrin-authorize KSTN-"_s));
    QCOMPARE(run.lines.value(1), u"kestrin-verifying"_s);
    // Approved on the second poll.
    QCOMPARE(m_service->requests("POST", "/api/cli/auth/poll").size(), 2);
    QCOMPARE(QString::fromUtf8(toJsonBytes(run.last["codexModels"])),
             uR"({"gpt-5-codex":"GPT-5 Codex","gpt-5-mini":"gpt-5-mini"})"_s);
    QCOMPARE(JsonRead::string(run.last, "codexDefault"), u"gpt-5-codex"_s);
    // The Claude default is not in the list: the first kept model stands in.
    QCOMPARE(JsonRead::string(run.last, "claudeDefault"), u"claude-sonnet"_s);
}

void TestDevAgentDevService::teamIsApprovedForAnotherOrganisation()
{
    const PreparationScriptsFixture::Run run =
        m_scripts->prepare(origin(), u"user-demo"_s, u"org-kestrel-team"_s);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.last(), uR"({"error":"org_mismatch"})"_s);
}

void TestDevAgentDevService::verificationPageIsServed()
{
    QNetworkAccessManager network;
    QNetworkReply *reply =
        network.get(QNetworkRequest(m_service->url(u"/cli/verify?code=KSTN-1<b>")));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    const QByteArray page = reply->readAll();
    QVERIFY(page.contains("KSTN-1&lt;b&gt;"));
    reply->deleteLater();
}

void TestDevAgentDevService::gatewayAnswersOnlyIssuedTokens()
{
    QCOMPARE(m_scripts->prepare(origin(), u"user-demo"_s, u"personal-user-demo"_s).exitCode, 0);
    const Json saved =
        parseJson(PreparationScriptsFixture::readFile(m_scripts->privateHome + u"/session.json"_s))
            .value_or(Json());
    const QByteArray token = JsonRead::string(saved, "token").toUtf8();
    QVERIFY(!token.isEmpty());
    QCOMPARE(post(u"/api/v1/responses"_s, {{"authorization", "Bearer " + token}}), 200);
    QCOMPARE(post(u"/api/anthropic/v1/messages"_s, {{"x-api-key", token}}), 200);
    QCOMPARE(post(u"/api/v1/responses"_s, {{"authorization", "Bearer made-up"}}), 401);
    QCOMPARE(post(u"/api/anthropic/v1/messages"_s, {}), 401);
    QCOMPARE(m_service->requests("POST", "/api/v1/responses").size(), 2);
}

QTEST_GUILESS_MAIN(TestDevAgentDevService)
#include "tst_dev_agent_dev_service.moc"
