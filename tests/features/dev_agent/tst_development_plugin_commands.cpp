#include "core/app_clock.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/runtime/development_claude_plugins.h"
#include "features/dev_agent/runtime/development_plugin_commands.h"
#include "features/dev_agent/runtime/development_runtime_scope.h"
#include "plugin_tools.h"
#include "support/await_task.h"
#include "support/manual_clock.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestDevelopmentPluginCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void commandLines_data();
    void commandLines();
    void failures_data();
    void failures();
    void agentWithoutPluginHomeIsRefused();
    void timeOuts_data();
    void timeOuts();
    void skillsOfEnabledPlugins();
    void nothingRunsWithoutCacheOrPlugin_data();
    void nothingRunsWithoutCacheOrPlugin();
    void discoveryFolderGoesAfterAFailure();

private:
    DevelopmentAgent agent(bool claude) const { return m_tools->agent(claude); }
    QString launcher() const { return m_tools->launcher(); }
    QString toolFolder(bool claude) const { return m_tools->toolFolder(claude); }
    QList<Json> toolCalls(bool claude) const { return m_tools->calls(claude); }
    QStringList failureOf(const DevelopmentAgent &agent, const QStringList &words);
    // A Claude Code in the private prefix whose plugin cache holds one enabled user plugin.
    QString placeDiscovery(bool withPlugin);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PluginTools> m_tools;
    const QUrl m_api{u"http://127.0.0.1:9"_s};
};

void TestDevelopmentPluginCommands::initTestCase()
{
    if (!PreparationTools::nodeInstalled())
        QSKIP("Node.js 22.13.0 is installed by scripts/install-test-node.sh");
}

void TestDevelopmentPluginCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tools = std::make_unique<PluginTools>(m_dir->path());
}

void TestDevelopmentPluginCommands::cleanup()
{
    m_tools.reset();
    m_dir.reset();
}

QStringList TestDevelopmentPluginCommands::failureOf(const DevelopmentAgent &agent,
                                                     const QStringList &words)
{
    try {
        awaitTask(runDevelopmentPluginCommand(agent, words, AppClock::system()), 20000);
    } catch (const DevelopmentException &error) {
        return {error.english(), error.chinese()};
    }
    return {u"no failure"_s};
}

void TestDevelopmentPluginCommands::commandLines_data()
{
    QTest::addColumn<bool>("claude");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<QString>("answerKey");
    const QStringList list{u"list"_s, u"--available"_s, u"--json"_s};
    QTest::newRow("Codex list") << false << list << (QStringList{u"plugin"_s} + list)
                                << u"available"_s;
    QTest::newRow("Claude Code list")
        << true << list << (QStringList{u"plugin"_s} + list) << u"available"_s;
    // An id that reads as an option is an operand after "--".
    QTest::newRow("Codex install")
        << false << QStringList{u"add"_s, u"--json"_s, u"--"_s, u"-rf"_s}
        << QStringList{u"plugin"_s, u"add"_s, u"--json"_s, u"--"_s, u"-rf"_s} << u"pluginId"_s;
    QTest::newRow("Claude Code install")
        << true << QStringList{u"add"_s, u"--json"_s, u"--"_s, u"-rf"_s}
        << QStringList{u"plugin"_s, u"install"_s, u"--json"_s, u"--"_s, u"-rf"_s} << u"pluginId"_s;
    QTest::newRow("Codex uninstall")
        << false << QStringList{u"remove"_s, u"--json"_s, u"--"_s, u"demo"_s}
        << QStringList{u"plugin"_s, u"remove"_s, u"--json"_s, u"--"_s, u"demo"_s} << u"pluginId"_s;
    QTest::newRow("Claude Code disable")
        << true << QStringList{u"disable"_s, u"--json"_s, u"--"_s, u"demo"_s}
        << QStringList{u"plugin"_s, u"disable"_s, u"--json"_s, u"--"_s, u"demo"_s} << u"pluginId"_s;
    QTest::newRow("Codex marketplace")
        << false << QStringList{u"marketplace"_s, u"add"_s, u"--json"_s, u"--"_s, u"--help"_s}
        << QStringList{u"plugin"_s, u"marketplace"_s, u"add"_s, u"--json"_s, u"--"_s, u"--help"_s}
        << u"source"_s;
    QTest::newRow("Claude Code marketplace")
        << true << QStringList{u"marketplace"_s, u"add"_s, u"--json"_s, u"--"_s, u"--help"_s}
        << QStringList{u"plugin"_s, u"marketplace"_s, u"add"_s, u"--json"_s, u"--"_s, u"--help"_s}
        << u"source"_s;
}

void TestDevelopmentPluginCommands::commandLines()
{
    QFETCH(bool, claude);
    QFETCH(QStringList, words);
    QFETCH(QStringList, argv);
    QFETCH(QString, answerKey);
    const Json answer =
        awaitTask(runDevelopmentPluginCommand(agent(claude), words, AppClock::system()), 20000);
    QVERIFY(answer.is_object());
    QVERIFY(answer.contains(answerKey.toStdString()));
    const QList<Json> calls = toolCalls(claude);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(JsonRead::stringList(calls[0], "argv"), argv);
    const QString home =
        claude ? m_dir->filePath(u"claude-plugins"_s) : m_dir->filePath(u"codex-home"_s);
    QCOMPARE(JsonRead::string(calls[0], "cwd"), home);
    const Json &env = JsonRead::object(calls[0], "env");
    QCOMPARE(JsonRead::string(env, "GIT_TERMINAL_PROMPT"), u"0"_s);
    if (claude) {
        QCOMPARE(JsonRead::string(env, "CLAUDE_CONFIG_DIR"), home);
        QCOMPARE(JsonRead::string(env, "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), u"1"_s);
    } else {
        QCOMPARE(JsonRead::string(env, "CODEX_HOME"), home);
    }
}

void TestDevelopmentPluginCommands::failures_data()
{
    QTest::addColumn<bool>("claude");
    QTest::addColumn<QByteArray>("behaviour");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("old Codex")
        << false << QByteArray("unsupported")
        << u"This Codex executable does not support plugin commands. "
           "Choose a newer executable and try again."_s
        << u"当前 Codex 可执行文件不支持插件命令。请选择更新的版本后重试。"_s;
    QTest::newRow("Claude Code without the command")
        << true << QByteArray("unsupported")
        << u"Plugin operation failed. Check that the marketplace supports Claude Code."_s
        << u"插件操作失败。请检查插件市场是否支持 Claude Code。"_s;
    QTest::newRow("host not resolved, any letter case")
        << false << QByteArray("offline")
        << u"Could not download the Codex plugin. Check the connection to the marketplace and "
           "try again."_s
        << u"无法下载 Codex 插件。请检查插件市场的网络连接后重试。"_s;
    QTest::newRow("network error past the examined text")
        << true << QByteArray("noisy")
        << u"Plugin operation failed. Check that the marketplace supports Claude Code."_s
        << u"插件操作失败。请检查插件市场是否支持 Claude Code。"_s;
    QTest::newRow("exit 0 without an object")
        << false << QByteArray("not-json")
        << u"Plugin operation failed. Check that the marketplace supports Codex."_s
        << u"插件操作失败。请检查插件市场是否支持 Codex。"_s;
}

void TestDevelopmentPluginCommands::failures()
{
    QFETCH(bool, claude);
    QFETCH(QByteArray, behaviour);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    m_tools->setBehaviour(claude, behaviour);
    QCOMPARE(failureOf(agent(claude), {u"add"_s, u"--json"_s, u"--"_s, u"demo"_s}),
             (QStringList{english, chinese}));
}

void TestDevelopmentPluginCommands::agentWithoutPluginHomeIsRefused()
{
    // As a catalogue-only preparation returns it.
    DevelopmentAgent catalogue;
    catalogue.executable = m_tools->machine.node();
    QCOMPARE(failureOf(catalogue, {u"list"_s, u"--available"_s, u"--json"_s}),
             (QStringList{u"The selected Codex runtime does not support plugin management."_s,
                          u"当前 Codex 执行环境不支持插件管理。"_s}));
    QVERIFY(toolCalls(false).isEmpty());
}

void TestDevelopmentPluginCommands::timeOuts_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("seconds");
    QTest::newRow("install downloads")
        << QStringList{u"add"_s, u"--json"_s, u"--"_s, u"x"_s} << 300;
    QTest::newRow("marketplace downloads")
        << QStringList{u"marketplace"_s, u"add"_s, u"--json"_s, u"--"_s, u"/m"_s} << 300;
    QTest::newRow("list") << QStringList{u"list"_s, u"--available"_s, u"--json"_s} << 120;
}

void TestDevelopmentPluginCommands::timeOuts()
{
    QFETCH(QStringList, words);
    QFETCH(int, seconds);
    PreparationTools::touch(toolFolder(true) + u"/hang"_s);
    ManualClock clock;
    // Goes before the clock, taking the advances still pending with it.
    QObject advances;
    QList<std::chrono::milliseconds> limits;
    clock.setTimerStartedHook([&advances, &clock, &limits](std::chrono::milliseconds delay) {
        limits.append(delay);
        QTimer::singleShot(
            delay >= 100s ? 200 : 0, &advances, [&clock, delay] { clock.advance(delay); });
    });
    try {
        awaitTask(runDevelopmentPluginCommand(agent(true), words, clock), 20000);
        QFAIL("no time-out");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(),
                 u"The Claude Code plugin operation timed out. Check the connection to the "
                 "marketplace and try again."_s);
        QCOMPARE(error.chinese(), u"Claude Code 插件操作超时。请检查插件市场的网络连接后重试。"_s);
    }
    QVERIFY(limits.contains(std::chrono::seconds(seconds)));
}

QString TestDevelopmentPluginCommands::placeDiscovery(bool withPlugin)
{
    const QString scope = developmentRuntimeScope(m_api.toString(), u"u1"_s, u"o1"_s);
    const QString pluginsDirectory = developmentDataRoot() + u"/claude-plugins/"_s + scope;
    const QString install = pluginsDirectory + u"/plugins/cache/kestrin-demo/demo-tools"_s;
    QDir().mkpath(install);
    const QString launcher = PreparationTools::placeClaudeLauncher(m_api.host());
    const Json listed = withPlugin ? Json::array({{{"id", "demo-tools@kestrin-demo"},
                                                   {"enabled", true},
                                                   {"scope", "user"},
                                                   {"installPath", install.toStdString()}},
                                                  {{"id", "off@kestrin-demo"},
                                                   {"enabled", false},
                                                   {"scope", "user"},
                                                   {"installPath", install.toStdString()}}})
                                   : Json::array();
    PreparationTools::write(QFileInfo(launcher).path() + u"/plugins.json"_s, toJsonBytes(listed));
    return QFileInfo(launcher).path();
}

void TestDevelopmentPluginCommands::skillsOfEnabledPlugins()
{
    const QString folder = placeDiscovery(true);
    qputenv("ANTHROPIC_BASE_URL", "https://gateway.example");
    qputenv("ANTHROPIC_API_KEY", "users-own-key");
    qputenv("CLAUDE_CODE_EXTRA", "1");
    const auto restore = qScopeGuard([] {
        qunsetenv("ANTHROPIC_BASE_URL");
        qunsetenv("ANTHROPIC_API_KEY");
        qunsetenv("CLAUDE_CODE_EXTRA");
    });
    const QList<DevelopmentPluginSkill> skills =
        awaitTask(loadClaudePluginSkills(m_api, u"o1"_s, u"u1"_s, AppClock::system()), 20000);
    QCOMPARE(
        skills,
        (QList<DevelopmentPluginSkill>{{u"demo-tools:review"_s, u"Review the current change"_s},
                                       {u"demo-tools:explain"_s, QString()}}));

    QFile recorded(folder + u"/discovery-env.json"_s);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const Json env = parseJson(recorded.readAll()).value_or(Json());
    QCOMPARE(JsonRead::string(env, "ANTHROPIC_BASE_URL"), u"http://127.0.0.1:1"_s);
    QVERIFY(!JsonRead::string(env, "ANTHROPIC_API_KEY").isEmpty());
    QVERIFY(JsonRead::string(env, "ANTHROPIC_API_KEY") != u"users-own-key"_s);
    QVERIFY(!env.contains("CLAUDE_CODE_EXTRA"));
    const QString scratch = JsonRead::string(env, "CLAUDE_CONFIG_DIR");
    QVERIFY(QFileInfo(scratch).fileName().startsWith(u"kestrin-claude-skills-"_s));
    QVERIFY(!QFileInfo::exists(scratch));

    const QList<Json> calls = PreparationTools::jsonLines(folder + u"/calls.log"_s);
    QCOMPARE(calls.size(), 2);
    const QStringList argv = JsonRead::stringList(calls[1], "argv");
    QCOMPARE(argv.mid(0, 8),
             (QStringList{u"--bare"_s,
                          u"--print"_s,
                          u"--verbose"_s,
                          u"--no-session-persistence"_s,
                          u"--input-format"_s,
                          u"stream-json"_s,
                          u"--output-format"_s,
                          u"stream-json"_s}));
    // Only the enabled plugin is loaded.
    QCOMPARE(argv.count(u"--plugin-dir"_s), 1);
}

void TestDevelopmentPluginCommands::nothingRunsWithoutCacheOrPlugin_data()
{
    QTest::addColumn<bool>("cache");
    QTest::newRow("no plugin cache") << false;
    QTest::newRow("no enabled plugin") << true;
}

void TestDevelopmentPluginCommands::nothingRunsWithoutCacheOrPlugin()
{
    QFETCH(bool, cache);
    QString folder;
    if (cache)
        folder = placeDiscovery(false);
    const QList<DevelopmentPluginSkill> skills =
        awaitTask(loadClaudePluginSkills(m_api, u"o1"_s, u"u1"_s, AppClock::system()), 20000);
    QVERIFY(skills.isEmpty());
    // At most the list of installed plugins ran; discovery did not.
    const QList<Json> calls =
        cache ? PreparationTools::jsonLines(folder + u"/calls.log"_s) : QList<Json>();
    QCOMPARE(calls.size(), cache ? 1 : 0);
    if (cache)
        QVERIFY(!QFileInfo::exists(folder + u"/discovery-env.json"_s));
}

void TestDevelopmentPluginCommands::discoveryFolderGoesAfterAFailure()
{
    const QString folder = placeDiscovery(true);
    // Claude Code fails on its own command list.
    PreparationTools::write(folder + u"/commands.json"_s, "not json");
    try {
        awaitTask(loadClaudePluginSkills(m_api, u"o1"_s, u"u1"_s, AppClock::system()), 20000);
        QFAIL("no failure");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(),
                 u"Could not read installed Claude Code plugins. Open plugin management and "
                 "refresh the list."_s);
    }
    QFile file(folder + u"/discovery-env.json"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString scratch =
        JsonRead::string(parseJson(file.readAll()).value_or(Json()), "CLAUDE_CONFIG_DIR");
    QVERIFY(!scratch.isEmpty());
    QVERIFY(!QFileInfo::exists(scratch));
}

QTEST_GUILESS_MAIN(TestDevelopmentPluginCommands)
#include "tst_development_plugin_commands.moc"
