/*
 * Runs sign-in, agent preparation, one agent turn, plugin skills and file mentions end to end
 * against a fake service on this machine. Some tests drive the sign-in scripts directly through
 * m_scripts; those for the `make run` tools call useMakeRunTools() first, which repoints PATH and
 * the data folder, and then prepareFor() and runTurn() as needed. Results are checked both in what
 * the calls return and from the far side, in the requests the service recorded and the files left
 * on disk. Service and folder are made anew by init() for each test, and cleanup() puts the
 * environment back.
 */
#include "core/app_clock.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_agent_run.h"
#include "features/dev_agent/engine/development_agent_runner.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/page/attachment_mention.h"
#include "features/dev_agent/page/mention_path_index.h"
#include "features/dev_agent/runtime/development_claude_plugins.h"
#include "features/dev_agent/runtime/development_plugin_commands.h"
#include "features/dev_agent/runtime/development_preparation.h"
#include "preparation_scripts_fixture.h"
#include "support/await_task.h"
#include "support/debug_print_capture.h"
#include "support/dev_service/auth.h"
#include "support/dev_service_fixtures.h"
#include "support/fake_service.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test calls the private slots by name: initTestCase() once, then init() and cleanup() around
// each test. Helpers must stay out of the slots section, or they would be run as tests.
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
    void makeRunToolsPrepareBothAgents();
    void codexTurnAsksTheGatewayWithTheSignInToken();
    void claudeTurnAsksTheGatewayThroughItsKeyHelper();
    void makeRunSkillsAreDiscovered();
    void makeRunMentionsListTheScratchProject();

private:
    // Lays out the tools of `make run` in the test's folder and puts them on the search path,
    // with the test's data folder; the sign-in page is logged, not opened.
    void useMakeRunTools();
    // Prepares an agent for the demo account. Without a model the service's default decides, which
    // gives Codex here; "claude-sonnet" gives Claude.
    DevelopmentAgent prepareFor(const std::optional<QString> &model);
    // The agent's answer to one turn in a project folder of the test's.
    QString runTurn(const DevelopmentAgent &agent);
    // The token the sign-in stored for the demo account.
    QByteArray signInToken() const;
    // Files below folder that hold bytes.
    static QStringList filesHolding(const QString &folder, const QByteArray &bytes);

    QString origin() const { return m_service->url(u"").toString(QUrl::StripTrailingSlash); }
    // Status of a POST to path with the given headers.
    int post(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &headers);

    // Records the requests it gets, so the tests can count them and read their headers.
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreparationScriptsFixture> m_scripts;
    // Empty unless the test called useMakeRunTools(); cleanup() reads it to decide whether the
    // environment has to be put back.
    QString m_tools;
    QByteArray m_savedPath;
    // Null when XDG_DATA_HOME was not set at all, which cleanup() treats differently from an empty
    // value.
    QByteArray m_savedData;
    // English progress texts, appended across prepareFor() calls; a test that looks at one
    // preparation alone has to clear the list before it.
    QStringList m_progress;
};

void TestDevAgentDevService::initTestCase()
{
    // A skip here, before the first test, skips the whole class rather than one test.
    if (!PreparationScriptsFixture::nodeInstalled())
        QSKIP("Node.js 22.13.0 and 22.12.0 are installed by scripts/install-test-node.sh");
    // As the application names itself, so the data folder is the one `make run` fills.
    QCoreApplication::setOrganizationName(u"Kestrin"_s);
    // Qt builds the data location from both names, so below XDG_DATA_HOME the folder is
    // Kestrin/Kestrin. makeRunToolsPrepareBothAgents() checks for that path.
    QCoreApplication::setApplicationName(u"Kestrin"_s);
}

void TestDevAgentDevService::init()
{
    // A new service starts with no recorded requests, so the exact counts in the tests cover one
    // test only.
    m_service = std::make_unique<FakeService>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(*m_service);
    m_dir = std::make_unique<QTemporaryDir>();
    // The scripts are written below the temporary folder, so m_dir has to exist first.
    m_scripts = std::make_unique<PreparationScriptsFixture>(m_dir->path());
    QVERIFY(m_scripts->written);
}

void TestDevAgentDevService::cleanup()
{
    // Tests that never called useMakeRunTools() have nothing saved; restoring for them would
    // overwrite PATH with an empty value.
    if (!m_tools.isEmpty()) {
        qputenv("PATH", m_savedPath);
        if (m_savedData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_savedData);
        // Has to follow the restored PATH, otherwise the next test would still search this test's
        // folder, which is deleted below.
        recomputeDevelopmentSearchPathForTests();
        m_tools.clear();
    }
    m_progress.clear();
    // Released in the reverse order of init(), as the scripts live inside the folder.
    m_scripts.reset();
    m_dir.reset();
    m_service.reset();
}

// Sends a small fixed JSON body and returns the HTTP status. If no answer comes, the status
// attribute is missing and toInt() gives 0, which matches neither 200 nor 401.
int TestDevAgentDevService::post(const QString &path,
                                 const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager network;
    QNetworkRequest request(m_service->url(path));
    request.setRawHeader("content-type", "application/json");
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network.post(request, QByteArray("{\"input\":\"hi\"}"));
    // Waiting this way keeps the event loop running, which the network access needs to make
    // progress. The result is not looked at, since a timeout shows up as status 0.
    QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

void TestDevAgentDevService::personalWorkspaceSignsIn()
{
    // Runs the whole sign-in for a workspace the service approves. The script reports in lines:
    // first the code to authorize, then the verifying notice, with the result as JSON in run.last.
    const PreparationScriptsFixture::Run run =
        m_scripts->prepare(origin(), u"user-demo"_s, u"personal-user-demo"_s);
    QCOMPARE(run.exitCode, 0);
    // Only the prefix is compared, so the test does not depend on the rest of the code.
    QVERIFY(run.lines.value(0).startsWith(u"kestrin-authorize KSTN-"_s));
    QCOMPARE(run.lines.value(1), u"kestrin-verifying"_s);
    // Approved on the second poll.
    QCOMPARE(m_service->requests("POST", "/api/cli/auth/poll").size(), 2);
    // Compared as serialised text, so key order and spacing count too. The second model has its
    // own id as its label.
    QCOMPARE(QString::fromUtf8(toJsonBytes(run.last["codexModels"])),
             uR"({"gpt-5-codex":"GPT-5 Codex","gpt-5-mini":"gpt-5-mini"})"_s);
    QCOMPARE(JsonRead::string(run.last, "codexDefault"), u"gpt-5-codex"_s);
    // The Claude default is not in the list: the first kept model stands in.
    QCOMPARE(JsonRead::string(run.last, "claudeDefault"), u"claude-sonnet"_s);
}

void TestDevAgentDevService::teamIsApprovedForAnotherOrganisation()
{
    // The team is asked for but the approval names another organisation, so the script must fail
    // with exit code 1 and give the reason as its last line.
    const PreparationScriptsFixture::Run run =
        m_scripts->prepare(origin(), u"user-demo"_s, u"org-kestrel-team"_s);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.last(), uR"({"error":"org_mismatch"})"_s);
}

void TestDevAgentDevService::verificationPageIsServed()
{
    QNetworkAccessManager network;
    // The code carries a tag to show that the page escapes what it echoes: the angle brackets must
    // come back as entities.
    QNetworkReply *reply =
        network.get(QNetworkRequest(m_service->url(u"/cli/verify?code=KSTN-1<b>")));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    const QByteArray page = reply->readAll();
    QVERIFY(page.contains("KSTN-1&lt;b&gt;"));
    reply->deleteLater();
}

void TestDevAgentDevService::gatewayAnswersOnlyIssuedTokens()
{
    // Signs in first, because the token tested below is the one this run stores in session.json.
    QCOMPARE(m_scripts->prepare(origin(), u"user-demo"_s, u"personal-user-demo"_s).exitCode, 0);
    const Json saved =
        parseJson(PreparationScriptsFixture::readFile(m_scripts->privateHome + u"/session.json"_s))
            .value_or(Json());
    const QByteArray token = JsonRead::string(saved, "token").toUtf8();
    // A missing or unreadable session file ends up as an empty token through value_or(), and is
    // caught here rather than as a puzzling 401 below.
    QVERIFY(!token.isEmpty());
    // The two gateway paths take the token differently: as a bearer value in authorization, or
    // bare in x-api-key.
    QCOMPARE(post(u"/api/v1/responses"_s, {{"authorization", "Bearer " + token}}), 200);
    QCOMPARE(post(u"/api/anthropic/v1/messages"_s, {{"x-api-key", token}}), 200);
    QCOMPARE(post(u"/api/v1/responses"_s, {{"authorization", "Bearer made-up"}}), 401);
    QCOMPARE(post(u"/api/anthropic/v1/messages"_s, {}), 401);
    // One accepted and one refused request: the service records a call even when it answers 401.
    QCOMPARE(m_service->requests("POST", "/api/v1/responses").size(), 2);
}

void TestDevAgentDevService::useMakeRunTools()
{
    m_tools = m_dir->filePath(u"dev-tools"_s);
    QProcess script;
    // Runs before PATH is replaced, so the script still finds the machine's own commands. It gets
    // the build folder, the target folder and the service's address, in that order.
    script.start(u"/bin/bash"_s,
                 {TestPaths::source() + u"/scripts/prepare-dev-tools.sh"_s,
                  TestPaths::build(),
                  m_tools,
                  m_service->baseUrl().toString()});
    QVERIFY(script.waitForFinished(30000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
    QFile log(m_tools + u"/kestrin-cli/browser.log"_s);
    // Opening for writing creates the log empty; makeRunToolsPrepareBothAgents() later reads the
    // opened page's address from it.
    QVERIFY(log.open(QIODevice::WriteOnly));
    m_savedPath = qgetenv("PATH");
    m_savedData = qgetenv("XDG_DATA_HOME");
    // PATH becomes this one folder instead of being extended, so an agent installed on the machine
    // cannot be picked up in place of the test's.
    qputenv("PATH", (m_tools + u"/bin"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (m_tools + u"/data"_s).toUtf8());
    // Only after PATH is set, since the recomputed search path is what the preparation looks tools
    // up in.
    recomputeDevelopmentSearchPathForTests();
}

DevelopmentAgent TestDevAgentDevService::prepareFor(const std::optional<QString> &model)
{
    DevelopmentPreparation preparation;
    preparation.apiBaseUrl = m_service->baseUrl();
    // Keeps the first text, the English one, and drops the second.
    preparation.onProgress = [this](const QString &english, const QString &) {
        m_progress << english;
    };
    // The demo account, whose folders `make run` fills.
    preparation.orgId = u"personal-"_s + DevServiceDemo::kUserId;
    preparation.orgName = u"Personal"_s;
    preparation.requestedModel = model;
    preparation.userId = DevServiceDemo::kUserId;
    preparation.workDirectory = m_dir->filePath(u"work"_s);
    // The work folder lies in the test's folder, where the turn tests later search it for the
    // token.
    QDir().mkpath(preparation.workDirectory);
    return awaitTask(prepareKestrinDevelopmentAgent(preparation, AppClock::system()), 60000);
}

QString TestDevAgentDevService::runTurn(const DevelopmentAgent &agent)
{
    const QString project = m_dir->filePath(u"project"_s);
    const QString scratch = m_dir->filePath(u"run/tmp"_s);
    QDir().mkpath(project);
    QDir().mkpath(scratch);
    // The reply callback holds a reference to this list, so it has to outlive the run awaited
    // below.
    QStringList replies;
    DevelopmentAgentRun run;
    run.agent = agent;
    run.workingDirectory = project;
    run.scratchDirectory = scratch;
    run.task = u"Say hello"_s;
    // A default-constructed environment has no variables; it is not a copy of this process's own.
    run.application = QProcessEnvironment();
    run.onActivity = [](const DevelopmentActivity &) {
    };
    run.onReply = [&replies](const QString &reply) {
        replies.append(reply);
    };
    run.approveCommand = [](QString,
                            std::optional<QString>,
                            std::optional<QString>,
                            std::shared_ptr<CancelToken>) -> QCoro::Task<bool> {
        // Refuses every command the agent asks approval for.
        co_return false;
    };
    run.onSteer = [](std::optional<DevelopmentAgentRun::Steer>) {
    };
    const DevelopmentRunCancellation cancellation;
    awaitTask(DevelopmentAgentRunner::run(std::move(run), cancellation, AppClock::system()), 30000);
    // The last reply counts: with three replies this reads index 2. With none the index is -1, for
    // which value() returns an empty string instead of failing.
    return replies.value(replies.size() - 1);
}

// Reads the first session.json found below the data folder's sessions, and returns an empty array
// if there is none. It relies on the test having signed in a single account, as the search order
// is not fixed.
QByteArray TestDevAgentDevService::signInToken() const
{
    const QString sessions = developmentDataRoot() + u"/sessions"_s;
    QDirIterator it(sessions, {u"session.json"_s}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext())
        return {};
    const Json saved = parseJson(PreparationScriptsFixture::readFile(it.next())).value_or(Json());
    return JsonRead::string(saved, "token").toUtf8();
}

QStringList TestDevAgentDevService::filesHolding(const QString &folder, const QByteArray &bytes)
{
    QStringList found;
    // Hidden files are included, since a token left in a dot file would otherwise go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (PreparationScriptsFixture::readFile(path).contains(bytes))
            found.append(path);
    }
    return found;
}

void TestDevAgentDevService::makeRunToolsPrepareBothAgents()
{
    useMakeRunTools();
    const DevelopmentAgent codex = prepareFor(std::nullopt);
    // The path shows that the agent was found through the replaced PATH.
    QCOMPARE(codex.executable, m_tools + u"/bin/codex"_s);
    QVERIFY(codex.appServer);
    QCOMPARE(codex.defaultModel, u"gpt-5-codex"_s);
    QVERIFY(m_progress.contains(u"Checking the browser authorization…"_s));
    // The browser was sent to the service's page for the code shown.
    const QByteArray opened =
        PreparationScriptsFixture::readFile(m_tools + u"/kestrin-cli/browser.log"_s);
    QVERIFY(opened.startsWith(m_service->url(u"/cli/verify?code=KSTN-"_s).toString().toUtf8()));

    // Cleared so that the last check sees the progress of the second preparation only.
    m_progress.clear();
    const DevelopmentAgent claude = prepareFor(u"claude-sonnet"_s);
    QVERIFY(claude.claude);
    QCOMPARE(claude.arguments,
             QStringList{DevelopmentClaudePlugins::launcher(developmentDataRoot() +
                                                            u"/cli/127.0.0.1/node_modules"_s)});
    QVERIFY(claude.arguments.value(0).startsWith(m_tools + u"/data/Kestrin/Kestrin/"_s));
    // The demo plugin of the data folder is loaded.
    QCOMPARE(claude.claude->pluginDirectories.size(), 1);
    QVERIFY(
        claude.claude->pluginDirectories[0].endsWith(u"/plugins/cache/kestrin-demo/demo-tools"_s));
    // Signed in once: the second preparation used the stored sign-in.
    QCOMPARE(m_service->requests("POST", "/api/cli/auth/start").size(), 1);
    QVERIFY(!m_progress.contains(u"Checking the browser authorization…"_s));
}

void TestDevAgentDevService::codexTurnAsksTheGatewayWithTheSignInToken()
{
    useMakeRunTools();
    // Created before the preparation, so it captures debug output from the sign-in as well as from
    // the turn.
    const DebugPrintCapture printed;
    const DevelopmentAgent agent = prepareFor(std::nullopt);
    QCOMPARE(runTurn(agent), u"Hello from the KESTRIN gateway."_s);

    const QByteArray token = signInToken();
    for (const QString &line : printed.lines())
        QVERIFY2(!line.contains(QString::fromUtf8(token)), qPrintable(line));
    QVERIFY(!token.isEmpty());
    const QList<RecordedRequest> asked = m_service->requests("POST", "/api/v1/responses");
    // QCOMPARE leaves the function on a mismatch, so asked[0] is reached only with exactly one
    // request.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].header("authorization"), "Bearer " + token);
    // The token went from the credential script to the gateway and nowhere else: not into
    // the agent's recorded command lines and environments, the work folder or Codex's home.
    QCOMPARE(filesHolding(m_tools + u"/fake-agent"_s, token), QStringList());
    QCOMPARE(filesHolding(m_dir->filePath(u"work"_s), token), QStringList());
    QCOMPARE(filesHolding(*agent.codexHome, token), QStringList());
    QCOMPARE(filesHolding(m_dir->filePath(u"project"_s), token), QStringList());
}

void TestDevAgentDevService::claudeTurnAsksTheGatewayThroughItsKeyHelper()
{
    useMakeRunTools();
    DevelopmentAgent agent = prepareFor(u"claude-sonnet"_s);
    QVERIFY(agent.claude);
    // The fake agent in print mode in place of the launcher, which answers no turns.
    agent.arguments = {m_tools + u"/fake-agent/fake_agent.mjs"_s};
    QCOMPARE(runTurn(agent), u"Hello from the KESTRIN gateway."_s);

    const QByteArray token = signInToken();
    const QList<RecordedRequest> asked = m_service->requests("POST", "/api/anthropic/v1/messages");
    QCOMPARE(asked.size(), 1);
    // The bare token, without the "Bearer " prefix that the Codex turn sends.
    QCOMPARE(asked[0].header("x-api-key"), token);
    QCOMPARE(filesHolding(m_tools + u"/fake-agent"_s, token), QStringList());
    QCOMPARE(filesHolding(m_dir->filePath(u"work"_s), token), QStringList());
}

void TestDevAgentDevService::makeRunSkillsAreDiscovered()
{
    useMakeRunTools();
    const QList<DevelopmentPluginSkill> skills =
        awaitTask(loadClaudePluginSkills(m_service->baseUrl(),
                                         u"personal-"_s + DevServiceDemo::kUserId,
                                         DevServiceDemo::kUserId,
                                         AppClock::system()),
                  30000);
    // The order of the skills counts, and names take the form plugin:skill. The second skill has
    // no description. The extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(
        skills,
        (QList<DevelopmentPluginSkill>{{u"demo-tools:review"_s, u"Review the current change"_s},
                                       {u"demo-tools:explain"_s, QString()}}));
}

void TestDevAgentDevService::makeRunMentionsListTheScratchProject()
{
    useMakeRunTools();
    const QString scratch = TestPaths::build() + u"/scratch-project"_s;
    MentionPathIndex index(scratch, []() { return true; });
    // The entries are taken only once a single run() has reported done.
    QCOMPARE(index.run(), MentionPathIndex::Progress::done);
    AttachmentMention mention(nullptr, 0);
    mention.paths = index.takeEntries();
    QStringList found;
    for (const MentionEntry &entry : std::as_const(*mention.paths))
        found.append(entry.relativePath);
    // Proposals applied during `make run` may have added more.
    for (const QString &expected :
         {u"README.md"_s, u"src"_s, u"src/main.cpp"_s, u"src/greeting.h"_s, u"src/greeting.cpp"_s})
        QVERIFY2(found.contains(expected), qPrintable(expected));
    // The query names no folder, yet the best match must be src/main.cpp. Index entries are
    // relative to the project, while the attachment carries the full path.
    mention.query = u"main"_s;
    mention.updateMatches();
    QVERIFY(!mention.matches.isEmpty());
    QCOMPARE(mention.matches.first().attachment.path, scratch + u"/src/main.cpp"_s);
}

// Provides main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestDevAgentDevService)
#include "tst_dev_agent_dev_service.moc"
