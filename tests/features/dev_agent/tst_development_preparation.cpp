/*
 * Runs the preparation of a development agent end to end, with a fake HTTP service and tools laid
 * out in a temporary directory, and checks the resulting agent, the progress texts, the recorded
 * tool calls and the failure texts. init() builds the directory, tools and service, and cleanup()
 * drops them. A test first links the tools its case needs, then changes the request from
 * preparation(), then waits for the result through prepare() or failureOf(). serve() turns a
 * SignIn into HTTP routes, so a test that needs other answers has to call it again before the run
 * starts.
 */
#include "core/app_clock.h"
#include "core/app_config.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"
#include "features/dev_agent/runtime/development_codex_config.h"
#include "features/dev_agent/runtime/development_preparation.h"
#include "features/dev_agent/runtime/development_runtime_scope.h"
#include "preparation_tools.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/manual_clock.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How the service answers the CLI's sign-in and catalogue.
struct SignIn
{
    // These two defaults equal the userId and orgId that preparation() asks for, so an unchanged
    // sign-in is accepted. A test that changes the ids on one side must change them on the other
    // too, or it ends in the account or organisation failure.
    QString grantedUser = u"u1"_s;
    QString grantedOrg = u"o1"_s;
    QString userCode = u"ABCD-1234"_s;
    // When false, the poll keeps answering "pending", so the sign-in cannot succeed and has to run
    // out.
    bool approve = true;
    // Sent as expires_in, next to a poll interval of 0.05. The expiry scenario lowers it to 0.3,
    // which leaves room for about six polls and keeps that test short.
    double expiresIn = 10;
    // The id "shared-model" is in both families on purpose: it shows which entry wins when the
    // catalogues are merged. Four entries therefore become three models. The order matters too,
    // because the tests compare the merged list in sequence.
    Json models = Json::array({
        {{"id", "gpt-5-codex"}, {"family", "codex"}, {"display_name", "GPT-5 Codex"}},
        {{"id", "shared-model"}, {"family", "codex"}, {"display_name", "Shared (Codex)"}},
        {{"id", "claude-sonnet"}, {"family", "claude"}, {"display_name", "Claude Sonnet"}},
        {{"id", "shared-model"}, {"family", "claude"}, {"display_name", "Shared (Claude)"}},
    });
    // HTTP status of the sign-in start. The body stays the same whatever the status, so a 500
    // tests the status and not a malformed answer.
    int startStatus = 200;
};

// Filters the default catalogue and keeps its order: "codex" leaves gpt-5-codex and the Codex
// entry of shared-model. An unknown family gives an empty array, the same as a plan without
// models.
Json onlyFamily(const char *family)
{
    Json kept = Json::array();
    for (const Json &model : SignIn().models) {
        if (model["family"] == family)
            kept.push_back(model);
    }
    return kept;
}

// Signal 0 delivers nothing and just tests whether the process can be signalled. An ended child
// that has not been reaped still counts as alive, so callers should poll instead of asking once.
// The pid must be positive, since kill() takes zero and negative values as process groups.
bool processAlive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

// Qt Test runs the private slots in the order declared. initTestCase() runs once, while init() and
// cleanup() surround each test and each row of a _data table, so rows share no directory, service
// or progress list.
class TestDevelopmentPreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void codexFromTheSearchPath();
    void claudeModelChoosesClaudeCode();
    void pluginManagementForcesTheTool_data();
    void pluginManagementForcesTheTool();
    void catalogueOnlyReturnsEarly();
    void pickedCodexIsUsedAsItIs();
    void installedCodexRunsAsNodeScript();
    void cliIsInstalledByHost_data();
    void cliIsInstalledByHost();
    void failures_data();
    void failures();
    void sessionHomesAreOwnerOnlyAndStayInTheTree();
    void applicationEnvironmentReachesNoTool();
    void cancellationStopsAHangingNpm();
    void timeOutGivesTheDefaultText();

private:
    // Registers the four answers of one sign-in. Values are taken at the time of the call, so
    // later changes to the SignIn have no effect.
    void serve(const SignIn &signIn);
    DevelopmentPreparation preparation();
    DevelopmentAgent prepare(const DevelopmentPreparation &preparation);
    // The failure's English and Chinese text, or "no failure".
    QStringList failureOf(const DevelopmentPreparation &preparation);
    QString scope() const;
    // Without the trailing slash, so that paths beginning with a slash can be appended without
    // doubling it.
    QString origin() const { return m_service->baseUrl().toString(QUrl::StripTrailingSlash); }

    // Members are destroyed in reverse order, so the directory outlives the tools and the service
    // here just as it does in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreparationTools> m_tools;
    std::unique_ptr<FakeService> m_service;
    // A flat list with the English text followed by the Chinese one, so three notices make six
    // entries.
    QStringList m_progress;
};

void TestDevelopmentPreparation::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so a machine without the test Node.js
    // versions reports a skip and not a row of failures.
    if (!PreparationTools::nodeInstalled())
        QSKIP("Node.js 22.13.0 and 22.12.0 are installed by scripts/install-test-node.sh");
}

void TestDevelopmentPreparation::init()
{
    // The directory comes first because the tools are built on its path, and the service has to
    // exist before serve() can add routes to it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_tools = std::make_unique<PreparationTools>(m_dir->path());
    m_service = std::make_unique<FakeService>();
    // The default answers approve the sign-in. Tests that call serve() again count on the later
    // routes replacing these.
    serve(SignIn());
    m_progress.clear();
}

void TestDevelopmentPreparation::cleanup()
{
    // Reverse of init(): the directory goes last, because destroying a QTemporaryDir deletes the
    // tree that the tools were set up in.
    m_service.reset();
    m_tools.reset();
    m_dir.reset();
}

void TestDevelopmentPreparation::serve(const SignIn &signIn)
{
    // The verification address points at the fake service itself, so nothing in the sign-in names
    // an outside host.
    const QString verify = origin() + u"/cli/verify?code="_s + signIn.userCode;
    m_service->route("POST",
                     "/api/cli/auth/start",
                     FakeResponse::json({{"verification_uri_complete", verify.toStdString()},
                                         {"user_code", signIn.userCode.toStdString()},
                                         {"device_code", "device-1"},
                                         {"expires_in", signIn.expiresIn},
                                         {"interval", 0.05}},
                                        signIn.startStatus));
    // The answer is chosen once, when the route is registered: either the first poll is approved
    // or no poll is. There is no change from pending to approved during a run.
    m_service->route("POST",
                     "/api/cli/auth/poll",
                     signIn.approve
                         ? FakeResponse::json({{"status", "approved"}, {"token", "cli-token-1"}})
                         : FakeResponse::json({{"status", "pending"}}));
    // The ids the browser is said to have granted. The preparation compares them with the
    // requested ones, which is how the "another account" and "another organisation" rows fail.
    m_service->route("GET",
                     "/api/cli/session",
                     FakeResponse::json({{"user", {{"id", signIn.grantedUser.toStdString()}}},
                                         {"org", {{"id", signIn.grantedOrg.toStdString()}}}}));
    // Copied into the handler, because the handler runs long after this call and init() passes a
    // temporary SignIn that is gone by then.
    const Json models = signIn.models;
    m_service->route("GET", "/api/cli/models", [models](const RecordedRequest &request) {
        // Both runtimes get the same list, and just the default differs: "codex" gives
        // gpt-5-codex, and another value or none gives claude-sonnet. Telling the families apart
        // is left to the receiver.
        const QString runtime = request.queryValue(u"runtime");
        return FakeResponse::json(
            {{"models", models},
             {"default_model", runtime == u"codex"_s ? "gpt-5-codex" : "claude-sonnet"}});
    });
}

// The base request that tests alter: no model, tool or cancellation is set, so the preparation
// makes its own choices. The progress callback writes to m_progress, so the request must not be
// used after the test object is gone.
DevelopmentPreparation TestDevelopmentPreparation::preparation()
{
    DevelopmentPreparation preparation;
    preparation.apiBaseUrl = m_service->baseUrl();
    preparation.onProgress = [this](const QString &english, const QString &chinese) {
        m_progress << english << chinese;
    };
    preparation.orgId = u"o1"_s;
    // The blanks are deliberate. The progress and failure texts are expected to say "Harbor"
    // without them.
    preparation.orgName = u"  Harbor  "_s;
    preparation.userId = u"u1"_s;
    preparation.workDirectory = m_tools->work;
    return preparation;
}

// Waits for the task for at most 60 seconds on the system clock, so time limits inside the
// preparation run in real time. Exceptions of the task reach the caller, which failureOf() and the
// cancellation test depend on.
DevelopmentAgent TestDevelopmentPreparation::prepare(const DevelopmentPreparation &preparation)
{
    return awaitTask(prepareKestrinDevelopmentAgent(preparation, AppClock::system()), 60000);
}

// Catches DevelopmentException alone. An interruption or another error type passes through and
// fails the test.
QStringList TestDevelopmentPreparation::failureOf(const DevelopmentPreparation &preparation)
{
    try {
        prepare(preparation);
    } catch (const DevelopmentException &error) {
        return {error.english(), error.chinese()};
    }
    // One entry instead of two, so an unexpected success can never equal an expected pair of
    // texts.
    return {u"no failure"_s};
}

// The scope of account u1 in organisation o1, as preparation() asks for. A test with other ids can
// use just the part that comes from the service address.
QString TestDevelopmentPreparation::scope() const
{
    return developmentRuntimeScope(m_service->baseUrl().toString(), u"u1"_s, u"o1"_s);
}

// The plain case: Node.js, the CLI and Codex are on the path and no model is asked for, so the
// service's Codex default decides the tool. npm is left out, so a needless install would fail the
// test.
void TestDevelopmentPreparation::codexFromTheSearchPath()
{
    m_tools->linkNode();
    m_tools->linkCli();
    m_tools->linkCodex();
    const DevelopmentAgent agent = prepare(preparation());

    const QString home = developmentDataRoot() + u"/sessions/"_s + scope();
    QCOMPARE(agent.executable, m_tools->bin + u"/codex"_s);
    QVERIFY(agent.arguments.isEmpty());
    QVERIFY(agent.appServer);
    QVERIFY(!agent.claude);
    QCOMPARE(agent.codexHome, std::optional<QString>(home + u"/codex"_s));
    QVERIFY(QFileInfo(home + u"/codex"_s).isDir());
    const QString credential = m_tools->work + u"/kestrin-task-credential.mjs"_s;
    // The expected arguments come from the same helper the preparation may use, so a change in
    // that helper would show on both sides. The fixed count and last entry below check the content
    // independently.
    QCOMPARE(agent.configArguments,
             developmentCodexConfigArguments(u"gpt-5-codex"_s,
                                             m_tools->work + u"/kestrin-models.json"_s,
                                             origin(),
                                             m_tools->node(),
                                             credential));
    QCOMPARE(agent.configArguments.size(), 18);
    QCOMPARE(agent.configArguments.last(), u"model_providers.kestrin.auth.timeout_ms=5000"_s);
    // Codex first, a Claude entry of the same id taking over in its place.
    QCOMPARE(agent.models,
             (QList<QPair<QString, QString>>{{u"gpt-5-codex"_s, u"GPT-5 Codex"_s},
                                             {u"shared-model"_s, u"Shared (Claude)"_s},
                                             {u"claude-sonnet"_s, u"Claude Sonnet"_s}}));
    // shared-model counts as a Claude model although it keeps its Codex position in the list
    // above.
    QCOMPARE(agent.claudeModels, (QSet<QString>{u"shared-model"_s, u"claude-sonnet"_s}));
    QCOMPARE(agent.defaultModel, u"gpt-5-codex"_s);
    // Three notices in a fixed order: connecting, authorising, checking. The organisation appears
    // as "Harbor", trimmed from the padded name in the request.
    QCOMPARE(m_progress,
             (QStringList{u"Connecting to KESTRIN CLI…"_s,
                          u"正在连接 KESTRIN CLI…"_s,
                          u"Authorize KESTRIN CLI for Harbor in your browser. Verification code "
                          "ABCD-1234."_s,
                          u"请在浏览器中为「Harbor」授权 KESTRIN CLI。验证码 ABCD-1234。"_s,
                          u"Checking the browser authorization…"_s,
                          u"已收到浏览器授权，正在校验…"_s}));
    // Nothing was installed: npm is not even on the path.
    QVERIFY(m_tools->npmCalls().isEmpty());
    QVERIFY(!QFileInfo::exists(PreparationTools::prefix(u"127.0.0.1"_s)));
    // Codex is run once during preparation, to print its bundled model list. The agent itself is
    // not started.
    const QList<Json> calls = m_tools->agentCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(JsonRead::stringList(calls[0], "argv"),
             (QStringList{u"debug"_s, u"models"_s, u"--bundled"_s}));
    // The sign-in was asked for the account and organisation of the page.
    const Json start = parseJson(m_service->requests("POST", "/api/cli/auth/start").value(0).body)
                           .value_or(Json());
    QCOMPARE(JsonRead::string(start, "expected_user_id"), u"u1"_s);
    QCOMPARE(JsonRead::string(start, "expected_org_id"), u"o1"_s);
}

// Codex is linked as well, so the model asked for decides the tool and not what happens to be
// available.
void TestDevelopmentPreparation::claudeModelChoosesClaudeCode()
{
    m_tools->linkNode();
    m_tools->linkCli();
    m_tools->linkCodex();
    // Placed under the install prefix of the fake service's host, 127.0.0.1. The launcher is found
    // there, so the run needs no npm, which is not linked.
    const QString launcher = PreparationTools::placeClaudeLauncher(u"127.0.0.1"_s);
    DevelopmentPreparation asked = preparation();
    // In both catalogues: the Claude entry decides.
    asked.requestedModel = u"shared-model"_s;
    const DevelopmentAgent agent = prepare(asked);

    // The launcher is a script, so Node.js is the executable and the launcher its first argument.
    QCOMPARE(agent.executable, m_tools->node());
    QCOMPARE(agent.arguments, QStringList{launcher});
    QVERIFY(agent.configArguments.isEmpty());
    QVERIFY(!agent.appServer);
    // The two tools fill separate parts of the agent: Codex has a home and configuration
    // arguments, Claude Code has the claude part. The Codex fields must stay empty here.
    QVERIFY(!agent.codexHome);
    QVERIFY(agent.claude);
    QCOMPARE(agent.claude->gatewayUrl, origin() + u"/api/anthropic"_s);
    QCOMPARE(agent.claude->credential, m_tools->work + u"/kestrin-task-credential.mjs"_s);
    QCOMPARE(agent.claude->sessionsDirectory, developmentDataRoot() + u"/sessions"_s);
    QCOMPARE(agent.claude->pluginsDirectory,
             developmentDataRoot() + u"/claude-plugins/"_s + scope());
    QVERIFY(agent.claude->pluginDirectories.isEmpty());
    // A turn does not make the plugin folder; without a cache nothing is listed.
    QVERIFY(!QFileInfo::exists(agent.claude->pluginsDirectory));
    const QList<Json> calls =
        PreparationTools::jsonLines(QFileInfo(launcher).path() + u"/calls.log"_s);
    // One version check and nothing more. The empty list of agent calls below shows that the
    // linked Codex was left alone.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(JsonRead::stringList(calls[0], "argv"), QStringList{u"--version"_s});
    QVERIFY(m_tools->agentCalls().isEmpty());
}

// Each row asks for a model of the other tool's family, so a row passes just when the plugin
// runtime overrules the model.
void TestDevelopmentPreparation::pluginManagementForcesTheTool_data()
{
    QTest::addColumn<DevelopmentPluginRuntime>("runtime");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("claude");
    QTest::newRow("Claude Code with a Codex model asked")
        << DevelopmentPluginRuntime::Claude << u"gpt-5-codex"_s << true;
    QTest::newRow("Codex with a Claude model asked")
        << DevelopmentPluginRuntime::Codex << u"claude-sonnet"_s << false;
}

void TestDevelopmentPreparation::pluginManagementForcesTheTool()
{
    QFETCH(DevelopmentPluginRuntime, runtime);
    QFETCH(QString, requested);
    QFETCH(bool, claude);
    m_tools->linkNode();
    m_tools->linkCli();
    m_tools->linkCodex();
    PreparationTools::placeClaudeLauncher(u"127.0.0.1"_s);
    DevelopmentPreparation asked = preparation();
    asked.pluginRuntime = runtime;
    asked.requestedModel = requested;
    const DevelopmentAgent agent = prepare(asked);
    // Exactly one side is set: either the claude part is filled or the Codex app server is used.
    QCOMPARE(bool(agent.claude), claude);
    QCOMPARE(agent.appServer, !claude);
    if (claude) {
        // Plugin management gets its folder and loads no plugins.
        QVERIFY(QFileInfo(agent.claude->pluginsDirectory).isDir());
        QVERIFY(agent.claude->pluginDirectories.isEmpty());
    }
}

// A model missing from the catalogue makes a normal run fail, as the "model gone" row shows. Here
// the same request succeeds, so the early return must come before that check.
void TestDevelopmentPreparation::catalogueOnlyReturnsEarly()
{
    m_tools->linkNode();
    m_tools->linkCli();
    m_tools->linkCodex();
    DevelopmentPreparation asked = preparation();
    asked.catalogOnly = true;
    asked.requestedModel = u"retired-model"_s;
    const DevelopmentAgent agent = prepare(asked);
    // Node.js fills the executable, but without arguments or a home: this result carries the
    // catalogue and is not an agent to start.
    QCOMPARE(agent.executable, m_tools->node());
    QVERIFY(agent.arguments.isEmpty());
    QVERIFY(agent.configArguments.isEmpty());
    QVERIFY(!agent.claude);
    QVERIFY(!agent.codexHome);
    QVERIFY(!agent.appServer);
    // Four served entries become three, because shared-model is merged.
    QCOMPARE(agent.models.size(), 3);
    QCOMPARE(agent.defaultModel, u"gpt-5-codex"_s);
    // No tool was asked for anything.
    QVERIFY(m_tools->agentCalls().isEmpty());
}

void TestDevelopmentPreparation::pickedCodexIsUsedAsItIs()
{
    m_tools->linkNode();
    m_tools->linkCli();
    // Not on the path, and npm is absent: nothing may be searched or installed for it.
    DevelopmentPreparation asked = preparation();
    asked.codexExecutable = m_tools->agent + u"/fake_agent.mjs"_s;
    const DevelopmentAgent agent = prepare(asked);
    // The picked file is a .mjs script, yet it is not wrapped in a Node.js call: the user's choice
    // is passed on unchanged and without arguments.
    QCOMPARE(agent.executable, m_tools->agent + u"/fake_agent.mjs"_s);
    QVERIFY(agent.arguments.isEmpty());
    // The gateway credential still runs with Node.js.
    QVERIFY(agent.configArguments.contains(u"model_providers.kestrin.auth.command=\""_s +
                                           m_tools->node() + u'"'));
}

// The CLI is linked but Codex is not, so Codex is the one thing npm has to install.
void TestDevelopmentPreparation::installedCodexRunsAsNodeScript()
{
    m_tools->linkNode();
    m_tools->linkCli();
    m_tools->linkNpm();
    // Fills the package that the fake npm hands out. It has to be in place before prepare() runs
    // the install.
    const QString entry = m_tools->offeredPackage(u"@openai/codex"_s) + u"/bin/codex.js"_s;
    // QFile::copy() creates no folders, so the parent must exist first.
    QDir().mkpath(QFileInfo(entry).path());
    QVERIFY(QFile::copy(PreparationTools::fixture(u"fake_agent/fake_agent.mjs"_s), entry));
    // The fixture is an ES module copied from .mjs to .js. Without "type":"module" in the package,
    // Node.js could read the .js file as CommonJS and fail on its imports.
    PreparationTools::write(QFileInfo(entry).path() + u"/../package.json"_s,
                            R"({"name":"@openai/codex","type":"module"})");
    const DevelopmentAgent agent = prepare(preparation());

    const QString prefix = PreparationTools::prefix(u"127.0.0.1"_s);
    const QString installed = prefix + u"/node_modules/@openai/codex/bin/codex.js"_s;
    QCOMPARE(agent.executable, m_tools->node());
    QCOMPARE(agent.arguments, QStringList{installed});
    // The first npm call is already the install. Unlike the CLI, Codex is not looked for with
    // "root -g" first.
    const QList<Json> calls = m_tools->npmCalls();
    QCOMPARE(JsonRead::stringList(calls.value(0), "argv"),
             (QStringList{u"install"_s,
                          u"--prefix"_s,
                          prefix,
                          u"--ignore-scripts"_s,
                          u"--no-audit"_s,
                          u"--no-fund"_s,
                          u"@openai/codex"_s}));
    QVERIFY(m_progress.contains(u"Installing Codex runtime…"_s));
}

// The package name depends on the host of the service: a development host gets the @kestrin-dev
// scope, the production host @kestrin, both at the same fixed version.
void TestDevelopmentPreparation::cliIsInstalledByHost_data()
{
    QTest::addColumn<bool>("production");
    QTest::addColumn<QString>("package");
    QTest::newRow("development host") << false << u"@kestrin-dev/cli@0.1.25"_s;
    QTest::newRow("production host") << true << u"@kestrin/cli@0.1.25"_s;
}

void TestDevelopmentPreparation::cliIsInstalledByHost()
{
    QFETCH(bool, production);
    QFETCH(QString, package);
    m_tools->linkNode();
    m_tools->linkNpm();
    DevelopmentPreparation asked = preparation();
    // Ends the run after the catalogue, so neither Codex nor Claude Code has to be there and the
    // npm log holds just the calls for the CLI.
    asked.catalogOnly = true;
    if (production) {
        // Stopped at the install, so nothing reaches the production host.
        asked.apiBaseUrl = envProdConfig().apiBaseUrl;
        m_tools->setNpmBehaviour("fail");
        QCOMPARE(failureOf(asked),
                 (QStringList{u"Could not install KESTRIN CLI. Check your connection and retry."_s,
                              u"无法安装 KESTRIN CLI，请检查网络后重试。"_s}));
    } else {
        // The stand-in package under the development name.
        PreparationTools::copyTree(m_tools->cli, m_tools->offeredPackage(u"@kestrin-dev/cli"_s));
        // The default model comes from the service through the installed CLI, so this shows that
        // the installed package really ran.
        QCOMPARE(prepare(asked).defaultModel, u"gpt-5-codex"_s);
    }
    // Checked in both cases, since the failing install is logged too. The prefix is taken from the
    // host, which keeps the installs of different services apart.
    const QList<Json> calls = m_tools->npmCalls();
    // The global root was asked first.
    QCOMPARE(JsonRead::stringList(calls.value(0), "argv"), (QStringList{u"root"_s, u"-g"_s}));
    QCOMPARE(JsonRead::stringList(calls.value(1), "argv"),
             (QStringList{u"install"_s,
                          u"--prefix"_s,
                          PreparationTools::prefix(asked.apiBaseUrl.host()),
                          u"--ignore-scripts"_s,
                          u"--no-audit"_s,
                          u"--no-fund"_s,
                          package}));
}

// The scenario text is the key that failures() compares to set up the case. A key with no match
// there runs the unchanged setup, so a misspelt one shows up as a wrong text and not as a missing
// case.
void TestDevelopmentPreparation::failures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("no Node.js")
        << u"no node"_s << u"Install Node.js 22.13 or newer to set up KESTRIN CLI."_s
        << u"请先安装 Node.js 22.13 或更新版本，以便自动安装 KESTRIN CLI。"_s;
    QTest::newRow("no npm") << u"no npm"_s << u"npm is required to install the development tools."_s
                            << u"自动安装开发工具需要 npm，请检查 Node.js 安装。"_s;
    QTest::newRow("npm not a script link")
        << u"npm program"_s << u"npm is required to install the development tools."_s
        << u"自动安装开发工具需要 npm，请检查 Node.js 安装。"_s;
    QTest::newRow("install fails") << u"install fails"_s
                                   << u"Could not install KESTRIN CLI. Check your connection and "
                                      "retry."_s
                                   << u"无法安装 KESTRIN CLI，请检查网络后重试。"_s;
    QTest::newRow("nothing installed")
        << u"nothing installed"_s << u"KESTRIN CLI installation could not be verified."_s
        << u"无法验证 KESTRIN CLI 的安装。"_s;
    QTest::newRow("another account")
        << u"another account"_s
        << u"Sign in to the browser with the same account as the desktop app and authorize "
           "Harbor."_s
        << u"请在浏览器中登录与桌面端相同的账号，再为「Harbor」授权。"_s;
    QTest::newRow("another organisation")
        << u"another organisation"_s
        << u"The browser authorized a different organization. Retry and select Harbor."_s
        << u"浏览器授权了其他组织，请重试并选择「Harbor」。"_s;
    // With a name of blanks alone, the text falls back to the id of the organisation asked for,
    // o1, and not to the o2 that was granted.
    QTest::newRow("blank organisation name")
        << u"blank name"_s
        << u"The browser authorized a different organization. Retry and select o1."_s
        << u"浏览器授权了其他组织，请重试并选择「o1」。"_s;
    QTest::newRow("authorisation expired")
        << u"expired"_s
        << u"The browser authorization expired. Retry to open a new authorization page."_s
        << u"浏览器授权已过期，请重试以打开新的授权页面。"_s;
    QTest::newRow("no models") << u"no models"_s
                               << u"This workspace has no AI Development models on its KESTRIN "
                                  "plan."_s
                               << u"当前组织的 KESTRIN 套餐没有可用的 AI 开发模型。"_s;
    // 22.12.0 is the version just below the required 22.13, so the row tests the edge of the
    // check.
    QTest::newRow("old Node.js") << u"old node"_s
                                 << u"KESTRIN CLI requires Node.js 22.13 or newer."_s
                                 << u"KESTRIN CLI 需要 Node.js 22.13 或更新版本。"_s;
    // The general text for failures without one of their own. Three rows share it: a refused
    // sign-in, CLI output that is no object, and a failing Codex configuration.
    const QString connect =
        u"Could not connect to KESTRIN CLI. Check the network and browser authorization, then "
        "retry."_s;
    const QString connectChinese = u"无法连接 KESTRIN CLI，请检查网络和浏览器授权后重试。"_s;
    QTest::newRow("sign-in refused") << u"start refused"_s << connect << connectChinese;
    QTest::newRow("last line not an object") << u"not an object"_s << connect << connectChinese;
    QTest::newRow("Codex configuration fails")
        << u"configuration fails"_s << connect << connectChinese;
    QTest::newRow("model gone") << u"model gone"_s
                                << u"The selected model is no longer available on your KESTRIN "
                                   "plan. Choose another model and retry."_s
                                << u"当前 KESTRIN 套餐已无法使用所选模型，请重新选择后重试。"_s;
    QTest::newRow("no Claude models")
        << u"no claude models"_s
        << u"This workspace has no Claude Code models on its KESTRIN plan."_s
        << u"当前组织的 KESTRIN 套餐没有可用的 Claude Code 模型。"_s;
    QTest::newRow("Claude Code install fails")
        << u"claude install fails"_s
        << u"Could not install Claude Code runtime. Check your connection and retry."_s
        << u"无法安装 Claude Code runtime，请检查网络后重试。"_s;
    QTest::newRow("Claude Code not verified")
        << u"claude not verified"_s
        << u"The Claude Code runtime installation could not be verified."_s
        << u"无法验证 Claude Code 执行环境的安装。"_s;
    QTest::newRow("no Codex models")
        << u"no codex models"_s
        << u"This workspace has no Codex models for Codex plugin management."_s
        << u"当前组织没有可用于管理 Codex 插件的 Codex 模型。"_s;
    QTest::newRow("Codex not verified")
        << u"codex not verified"_s << u"The Codex runtime installation could not be verified."_s
        << u"无法验证 Codex 执行环境的安装。"_s;
    QTest::newRow("plugin list unreadable")
        << u"plugin list"_s
        << u"Could not read installed Claude Code plugins. Open plugin management and refresh "
           "the list."_s
        << u"无法读取已安装的 Claude Code 插件。请打开插件管理并刷新列表。"_s;
}

// Builds one row's case by changing the tools, the request and the SignIn, then serves the SignIn
// and compares both texts. The changes must come before serve(), which copies the values.
void TestDevelopmentPreparation::failures()
{
    QFETCH(QString, scenario);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    DevelopmentPreparation asked = preparation();
    SignIn signIn;
    // In these rows the CLI itself has to be installed. Leaving it unlinked below is what sends
    // the run to npm.
    const bool installs = scenario == u"no npm"_s || scenario == u"npm program"_s ||
                          scenario == u"install fails"_s || scenario == u"nothing installed"_s;
    if (scenario != u"no node"_s)
        m_tools->linkNode(scenario == u"old node"_s ? u"22.12.0"_s : u"22.13.0"_s);
    if (!installs)
        m_tools->linkCli();
    if (scenario == u"npm program"_s) {
        // An executable npm that is no script: never run.
        PreparationTools::write(m_tools->bin + u"/npm"_s, "#!/bin/sh\nexit 0\n");
        // With the execute permission the file is a runnable program, so the refusal comes from
        // what it is and not from its mode.
        QFile::setPermissions(m_tools->bin + u"/npm"_s,
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else if (installs && scenario != u"no npm"_s) {
        // Reached by "install fails" and "nothing installed" alone: the first makes npm fail, the
        // second lets it finish without installing.
        m_tools->linkNpm();
        m_tools->setNpmBehaviour(scenario == u"install fails"_s ? "fail" : "noop");
    }
    if (scenario == u"another account"_s)
        signIn.grantedUser = u"u2"_s;
    if (scenario == u"another organisation"_s || scenario == u"blank name"_s)
        signIn.grantedOrg = u"o2"_s;
    if (scenario == u"blank name"_s)
        asked.orgName = u"   "_s;
    if (scenario == u"expired"_s) {
        // Both changes are needed: approval would end the sign-in well before the limit, and the
        // default limit of 10 would make the row slow.
        signIn.approve = false;
        signIn.expiresIn = 0.3;
    }
    if (scenario == u"no models"_s)
        signIn.models = Json::array();
    if (scenario == u"start refused"_s)
        signIn.startStatus = 500;
    if (scenario == u"not an object"_s) {
        // A package whose module answers with a list and leaves at once.
        PreparationTools::write(m_tools->cli + u"/src/auth.mjs"_s,
                                "process.stdout.write('[1]\\n');\nprocess.exit(0);\n");
    }
    // Ends with a failure status and prints nothing, so the sign-in works and the step that asks
    // Codex for its models breaks.
    if (scenario == u"configuration fails"_s)
        asked.codexExecutable = u"/bin/false"_s;
    if (scenario == u"model gone"_s)
        asked.requestedModel = u"retired-model"_s;
    // The runtime is set as well, because with Codex models left the run would otherwise simply
    // choose Codex. The "no codex models" row mirrors this.
    if (scenario == u"no claude models"_s) {
        signIn.models = onlyFamily("codex");
        asked.pluginRuntime = DevelopmentPluginRuntime::Claude;
    }
    // Node.js and the CLI are linked, so these rows pass the sign-in and reach npm for Claude Code
    // alone.
    if (scenario == u"claude install fails"_s || scenario == u"claude not verified"_s) {
        m_tools->linkNpm();
        m_tools->setNpmBehaviour(scenario == u"claude install fails"_s ? "fail" : "install");
        asked.requestedModel = u"claude-sonnet"_s;
    }
    if (scenario == u"no codex models"_s) {
        signIn.models = onlyFamily("claude");
        asked.pluginRuntime = DevelopmentPluginRuntime::Codex;
    }
    // No model is asked for, so the default leads to Codex, which is not on the path. npm then
    // finishes without leaving an entry script to verify.
    if (scenario == u"codex not verified"_s) {
        m_tools->linkNpm();
        m_tools->setNpmBehaviour("noop");
    }
    // The cache folder is what makes the run ask Claude Code for its plugins; without it nothing
    // is listed, and the row would end in success. The launcher's plugins.json then supplies an
    // object as the answer, which is not accepted as a list.
    if (scenario == u"plugin list"_s) {
        const QString launcher = PreparationTools::placeClaudeLauncher(u"127.0.0.1"_s);
        QDir().mkpath(developmentDataRoot() + u"/claude-plugins/"_s + scope() +
                      u"/plugins/cache"_s);
        PreparationTools::write(QFileInfo(launcher).path() + u"/plugins.json"_s, "{}");
        asked.requestedModel = u"claude-sonnet"_s;
    }
    // Replaces the routes from init(), so it has to come after the changes above and before the
    // run.
    serve(signIn);
    QCOMPARE(failureOf(asked), (QStringList{english, chinese}));
}

// The ids ".." and "." would climb out of or collapse the folder tree if used as names. Encoded as
// %2E%2E and %2E, with 2E being the hex code of the dot, they are ordinary folder names.
void TestDevelopmentPreparation::sessionHomesAreOwnerOnlyAndStayInTheTree()
{
    m_tools->linkNode();
    m_tools->linkCli();
    m_tools->linkCodex();
    DevelopmentPreparation asked = preparation();
    asked.userId = u".."_s;
    asked.orgId = u"."_s;
    SignIn signIn;
    // The service must grant the same odd ids, or the run would stop at the account check before
    // it makes a folder.
    signIn.grantedUser = u".."_s;
    signIn.grantedOrg = u"."_s;
    serve(signIn);
    const DevelopmentAgent agent = prepare(asked);

    const QString sessions = developmentDataRoot() + u"/sessions"_s;
    // scope() is built for u1 and o1, so just its first part, up to the first slash, holds for the
    // ids used here.
    const QString api = scope().section(u'/', 0, 0);
    const QString home = sessions + u'/' + api + u"/%2E%2E/%2E"_s;
    QCOMPARE(agent.codexHome, std::optional<QString>(home + u"/codex"_s));
    QVERIFY(QFileInfo::exists(home + u"/session.json"_s));
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Each level from the sessions folder down to the Codex home is checked, since a single open
    // level would reveal the names below it.
    for (const QString &level : {sessions,
                                 sessions + u'/' + api,
                                 sessions + u'/' + api + u"/%2E%2E"_s,
                                 home,
                                 home + u"/codex"_s}) {
        // Qt reports the current user's rights as separate flags next to the owner's, so they are
        // masked out. Group and other flags remain: mode 0700 passes, 0750 does not.
        QCOMPARE(QFile::permissions(level) &
                     ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 ownerOnly);
    }
}

// Node.js loads a file named in NODE_OPTIONS before its own script. A Node.js process that
// inherited the variable would therefore append to the marker, and the missing marker at the end
// shows that none did.
void TestDevelopmentPreparation::applicationEnvironmentReachesNoTool()
{
    const QString marker = m_dir->filePath(u"marker"_s);
    const QString hook = m_dir->filePath(u"hook.cjs"_s);
    // Writing the path as JSON gives a valid JavaScript string literal, with quotes and
    // backslashes escaped.
    PreparationTools::write(hook,
                            "require('node:fs').appendFileSync(" +
                                toJsonBytes(Json(marker.toStdString())) + ", 'ran\\n');\n");
    qputenv("NODE_OPTIONS", (u"--require "_s + hook).toUtf8());
    qputenv("npm_config_ignore_scripts", "false");
    // A failed QCOMPARE or QVERIFY returns from the function at once. The guard still clears the
    // variables then, so they do not leak into later tests.
    const auto restore = qScopeGuard([] {
        qunsetenv("NODE_OPTIONS");
        qunsetenv("npm_config_ignore_scripts");
    });
    // npm, the preparation script and the Codex configuration script all run.
    m_tools->linkNode();
    m_tools->linkNpm();
    m_tools->linkCodex();
    PreparationTools::copyTree(m_tools->cli, m_tools->offeredPackage(u"@kestrin-dev/cli"_s));
    const DevelopmentAgent agent = prepare(preparation());
    QVERIFY(agent.appServer);
    // One call for "root -g" and one for the CLI install. Codex is linked and needs no call.
    QCOMPARE(m_tools->npmCalls().size(), 2);
    // Looks at the install call directly. The marker alone would not show a variable that was
    // passed on without effect.
    QVERIFY(!JsonRead::stringList(m_tools->npmCalls().value(1), "env").contains(u"NODE_OPTIONS"_s));
    QVERIFY(!QFileInfo::exists(marker));
}

void TestDevelopmentPreparation::cancellationStopsAHangingNpm()
{
    m_tools->linkNode();
    m_tools->linkNpm();
    m_tools->setNpmBehaviour("hang");
    DevelopmentRunCancellation cancellation;
    DevelopmentPreparation asked = preparation();
    asked.cancellation = &cancellation;
    // The timer fires once prepare() is running the event loop, since the task cannot be cancelled
    // from here while the call blocks. The reference to the local cancellation stays valid because
    // that call has not returned yet.
    QTimer::singleShot(0, this, [this, &cancellation] {
        // Once npm runs ("root -g" hangs first), the run is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!m_tools->npmCalls().isEmpty(), 10000);
        cancellation.cancel();
    });
    // An interruption has its own type and is not reported as a DevelopmentException with texts
    // for the user, so failureOf() would not catch it.
    try {
        prepare(asked);
        QFAIL("not interrupted");
    } catch (const DevelopmentRunInterrupted &) {
    }
    const qint64 pid = JsonRead::integer(m_tools->npmCalls().value(0), "pid");
    // Guards the check below: with a pid of zero, kill() would address the test's own process
    // group and report it as alive.
    QVERIFY(pid > 0);
    // Polled, because the process may end shortly after the exception arrives.
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 5000);
    // Cancelling during "root -g" must stop the run. A time-out of that same query is ignored and
    // the install follows, so a second call would mean the two were confused.
    QCOMPARE(m_tools->npmCalls().size(), 1);
}

void TestDevelopmentPreparation::timeOutGivesTheDefaultText()
{
    m_tools->linkNode();
    m_tools->linkNpm();
    m_tools->setNpmBehaviour("hang");
    // Time moves just when advance() is called, so limits of minutes pass without waiting for
    // them.
    ManualClock clock;
    // Goes before the clock, taking the advances still pending with it.
    QObject advances;
    // Called with the delay of each timer started. For the listed delays the clock is moved on by
    // just that amount after 200 ms of real time, so the timer runs out; other delays are left
    // pending. The 8 s and 180 s limits together cost about 0.4 s of real waiting.
    clock.setTimerStartedHook([&advances, &clock](std::chrono::milliseconds delay) {
        // The global root query's 8 s pass (ignored), then the install's 180 s.
        if (delay == 2s || delay == 8s || delay == 180s)
            QTimer::singleShot(200, &advances, [&clock, delay] { clock.advance(delay); });
    });
    DevelopmentRunCancellation cancellation;
    DevelopmentPreparation asked = preparation();
    asked.cancellation = &cancellation;
    try {
        // Calls the task directly because prepare() is tied to the system clock. The real limit of
        // 30 s is shorter than the install's 180 s, so the time-out can come from the manual clock
        // alone.
        awaitTask(prepareKestrinDevelopmentAgent(asked, clock), 30000);
        QFAIL("no time-out");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), u"KESTRIN CLI setup timed out. Please try again."_s);
        QCOMPARE(error.chinese(), u"KESTRIN CLI 配置超时，请重试。"_s);
    }
}

// Gives the tests a QCoreApplication, whose event loop the timers need, without a display. The
// .moc file has to be included after the class, because a Q_OBJECT class defined in a .cpp file
// has its generated code compiled here.
QTEST_GUILESS_MAIN(TestDevelopmentPreparation)
#include "tst_development_preparation.moc"
