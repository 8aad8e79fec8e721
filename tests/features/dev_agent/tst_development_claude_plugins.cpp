/*
 * Tests how DevelopmentClaudePlugins lists enabled plugins, running a fixture script with the
 * installed node in place of the real command. For each test init builds a temporary tree with the
 * script, a plugin cache and links that lead inside and outside it. A test steers the script with
 * files written beside it, awaits enabled(), and checks the returned folders or the exception.
 * What the script was started with is read back from its calls.log. The time-out test swaps the
 * system clock for a manual one.
 */
#include "core/app_clock.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/runtime/development_claude_plugins.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestDevelopmentClaudePlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void launcherAndEnvironment();
    void enabledPlugins_data();
    void enabledPlugins();
    void listRunsInThePluginsDirectory();
    void noCacheRunsNothing();
    void failedList_data();
    void failedList();
    void hangingListTimesOut();

private:
    QString cache() const { return m_dir->filePath(u"config/plugins/cache"_s); }
    void writeBeside(const QString &name, const QByteArray &contents);
    QCoro::Task<QStringList> enabled(DevelopmentRunCancellation *cancellation, AppClock &clock);
    QList<Json> calls() const;

    // There is no cleanup step: init replaces the pointer, which removes the previous directory
    // after the new one has been made.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_node;
    QString m_launcher;
};

void TestDevelopmentClaudePlugins::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Gives an empty string when node is not on the PATH, and the check below then fails the test
    // before a process is started.
    m_node = QStandardPaths::findExecutable(u"node"_s);
    QVERIFY(!m_node.isEmpty());
    const QString nodeModules = m_dir->filePath(u"prefix/node_modules"_s);
    // The path comes from the code under test, so the fixture lies exactly where launcher()
    // expects the installed script.
    m_launcher = DevelopmentClaudePlugins::launcher(nodeModules);
    // QFile::copy does not create parent folders, so the folder has to exist first.
    QDir().mkpath(QFileInfo(m_launcher).path());
    QVERIFY(QFile::copy(TestPaths::source(KESTRIN_AI_DEVELOPMENT_FIXTURES) +
                            u"/fake_claude/cli-wrapper.cjs"_s,
                        m_launcher));
    for (const QString &folder : {u"a"_s, u"b"_s, u"nested/c"_s})
        QVERIFY(QDir().mkpath(cache() + u'/' + folder));
    QVERIFY(QDir().mkpath(m_dir->filePath(u"outside"_s)));
    // Its path starts with the same characters as the cache path, which would fool a plain prefix
    // comparison.
    QVERIFY(QDir().mkpath(m_dir->filePath(u"config/plugins/cache-twin"_s)));
    // The target comes first and the link second: "escape" sits in the cache but leads to a folder
    // outside it, while "b-link" stays inside.
    QVERIFY(QFile::link(m_dir->filePath(u"outside"_s), cache() + u"/escape"_s));
    QVERIFY(QFile::link(cache() + u"/b"_s, cache() + u"/b-link"_s));
}

void TestDevelopmentClaudePlugins::writeBeside(const QString &name, const QByteArray &contents)
{
    QFile file(QFileInfo(m_launcher).path() + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Returns the task without awaiting it, so the tests drive it through awaitTask. The environment
// holds nothing but a PATH; node itself is given by its full path. Tests that do not need
// cancellation pass a null pointer.
QCoro::Task<QStringList>
TestDevelopmentClaudePlugins::enabled(DevelopmentRunCancellation *cancellation, AppClock &clock)
{
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    return DevelopmentClaudePlugins::enabled(
        m_node, m_launcher, m_dir->filePath(u"config"_s), environment, cancellation, clock);
}

// A missing log gives an empty list, which is how noCacheRunsNothing sees that the script was not
// started. Lines that parseJson cannot read are skipped.
QList<Json> TestDevelopmentClaudePlugins::calls() const
{
    QList<Json> calls;
    QFile file(QFileInfo(m_launcher).path() + u"/calls.log"_s);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (const std::optional<Json> call = parseJson(line))
            calls.append(*call);
    }
    return calls;
}

void TestDevelopmentClaudePlugins::launcherAndEnvironment()
{
    QCOMPARE(DevelopmentClaudePlugins::launcher(u"/data/cli/node_modules"_s),
             u"/data/cli/node_modules/@anthropic-ai/claude-code/cli-wrapper.cjs"_s);
    const QProcessEnvironment environment =
        DevelopmentClaudePlugins::environment(u"/data/claude-plugins/x"_s);
    QStringList names = environment.keys();
    // Sorted so that the comparison does not depend on the order of keys(). The whole list is
    // compared, so an additional variable would fail the test.
    names.sort();
    QCOMPARE(names,
             (QStringList{u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s,
                          u"CLAUDE_CONFIG_DIR"_s,
                          u"GIT_TERMINAL_PROMPT"_s}));
    QCOMPARE(environment.value(u"CLAUDE_CONFIG_DIR"_s), u"/data/claude-plugins/x"_s);
    QCOMPARE(environment.value(u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s), u"1"_s);
    QCOMPARE(environment.value(u"GIT_TERMINAL_PROMPT"_s), u"0"_s);
}

// "<cache>" and "<dir>" in the listing stand for the cache and the temporary folder.
void TestDevelopmentClaudePlugins::enabledPlugins_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("expected");

    // The raw string ends with the opening quote of the path, and the closing quote and brace
    // follow it. plugin("<cache>/a") gives
    // {"enabled":true,"scope":"user","installPath":"<cache>/a"}.
    const auto plugin = [](const QByteArray &path, const QByteArray &rest = {}) {
        return R"({"enabled":true,"scope":"user","installPath":")" + path + '"' + rest + '}';
    };
    // b is listed before a to show that the order of the listing is kept and not sorted.
    QTest::newRow("enabled user plugins in order")
        << "[" + plugin("<cache>/b") + "," + plugin("<cache>/a") + "]"
        << QStringList{u"<cache>/b"_s, u"<cache>/a"_s};
    QTest::newRow("nested folder")
        << "[" + plugin("<cache>/nested/c") + "]" << QStringList{u"<cache>/nested/c"_s};
    QTest::newRow("disabled")
        << R"([{"enabled":false,"scope":"user","installPath":"<cache>/a"}])"_ba << QStringList{};
    // Only a JSON boolean counts as enabled; the text "true" does not.
    QTest::newRow("enabled as text")
        << R"([{"enabled":"true","scope":"user","installPath":"<cache>/a"}])"_ba << QStringList{};
    QTest::newRow("project scope")
        << R"([{"enabled":true,"scope":"project","installPath":"<cache>/a"}])"_ba << QStringList{};
    QTest::newRow("relative path") << "[" + plugin("plugins/cache/a") + "]" << QStringList{};
    QTest::newRow("missing folder") << "[" + plugin("<cache>/gone") + "]" << QStringList{};
    QTest::newRow("outside the cache") << "[" + plugin("<dir>/outside") + "]" << QStringList{};
    QTest::newRow("a link out of the cache")
        << "[" + plugin("<cache>/escape") + "]" << QStringList{};
    // From cache/a the four steps up lead to cache, plugins, config and then the temporary folder,
    // so this names the existing "outside" folder. It is refused for its place, not for being
    // missing.
    QTest::newRow("points up out of the cache")
        << "[" + plugin("<cache>/a/../../../../outside") + "]" << QStringList{};
    QTest::newRow("a sibling sharing the prefix")
        << "[" + plugin("<cache>-twin") + "]" << QStringList{};
    // A plugin must lie below the cache; the cache folder is not one itself.
    QTest::newRow("the cache itself") << "[" + plugin("<cache>") + "]" << QStringList{};
    // Both entries resolve to <cache>/b, and the second is dropped as a duplicate.
    QTest::newRow("a link inside resolves, once")
        << "[" + plugin("<cache>/b-link") + "," + plugin("<cache>/b") + "]"
        << QStringList{u"<cache>/b"_s};
    // Unusable entries are passed over one by one; they do not make the whole list fail as the
    // cases in failedList_data do.
    QTest::newRow("numeric path and non-objects skipped")
        << R"([1,"x",null,{"enabled":true,"scope":"user","installPath":7},)" + plugin("<cache>/a") +
               "]"
        << QStringList{u"<cache>/a"_s};
    QTest::newRow("empty list") << "[]"_ba << QStringList{};
}

void TestDevelopmentClaudePlugins::enabledPlugins()
{
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, expected);
    // Returned paths have their links resolved, so the expected ones must be built from the
    // resolved cache. The listing below gets the unresolved path, as the temporary folder may
    // itself be reached through a link.
    const QString resolvedCache = QFileInfo(cache()).canonicalFilePath();
    listing.replace("<cache>", cache().toUtf8()).replace("<dir>", m_dir->path().toUtf8());
    writeBeside(u"plugins.json"_s, listing);
    for (QString &path : expected)
        path.replace(u"<cache>"_s, resolvedCache);
    QCOMPARE(awaitTask(enabled(nullptr, AppClock::system())), expected);
}

void TestDevelopmentClaudePlugins::listRunsInThePluginsDirectory()
{
    awaitTask(enabled(nullptr, AppClock::system()));
    // value(0) gives a default Json when nothing was logged, so the comparisons below fail instead
    // of reading past the end.
    const Json call = calls().value(0);
    QCOMPARE(JsonRead::stringList(call, "argv"),
             (QStringList{u"plugin"_s, u"list"_s, u"--json"_s}));
    // The working directory is compared in resolved form, but CLAUDE_CONFIG_DIR must keep the path
    // just as it was passed in.
    QCOMPARE(JsonRead::string(call, "cwd"),
             QFileInfo(m_dir->filePath(u"config"_s)).canonicalFilePath());
    const Json &env = JsonRead::object(call, "env");
    QCOMPARE(JsonRead::string(env, "CLAUDE_CONFIG_DIR"), m_dir->filePath(u"config"_s));
    QCOMPARE(JsonRead::string(env, "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), u"1"_s);
    QCOMPARE(JsonRead::string(env, "GIT_TERMINAL_PROMPT"), u"0"_s);
}

// Removing the plugins folder takes the cache with it. That is an ordinary state with no plugins,
// so the result is an empty list without an exception and without starting the script.
void TestDevelopmentClaudePlugins::noCacheRunsNothing()
{
    QVERIFY(QDir(m_dir->filePath(u"config/plugins"_s)).removeRecursively());
    QCOMPARE(awaitTask(enabled(nullptr, AppClock::system())), QStringList());
    QVERIFY(calls().isEmpty());
}

void TestDevelopmentClaudePlugins::failedList_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QByteArray>("exitCode");

    // The listing is valid here, so the exit code alone must cause the failure. The other rows
    // exit with 0 and fail on their output.
    QTest::newRow("non-zero exit") << "[]"_ba
                                   << "2"_ba;
    QTest::newRow("not JSON") << "Plugins: none"_ba
                              << "0"_ba;
    QTest::newRow("an object, not a list") << R"({"plugins":[]})"_ba
                                           << "0"_ba;
    QTest::newRow("no output") << ""_ba
                               << "0"_ba;
}

void TestDevelopmentClaudePlugins::failedList()
{
    QFETCH(QByteArray, listing);
    QFETCH(QByteArray, exitCode);
    writeBeside(u"plugins.json"_s, listing);
    writeBeside(u"exit-code"_s, exitCode);
    try {
        awaitTask(enabled(nullptr, AppClock::system()));
        // Reached only if no exception came; without it the test would pass without having checked
        // anything.
        QFAIL("a failed list passed");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(),
                 u"Could not read installed Claude Code plugins. Open plugin management and "
                 "refresh the list."_s);
        QCOMPARE(error.chinese(),
                 u"无法读取已安装的 Claude Code 插件。请打开插件管理并刷新列表。"_s);
    }
}

// The script is made to hang and the 20 second limit runs on a manual clock, so the test does not
// wait that long.
void TestDevelopmentClaudePlugins::hangingListTimesOut()
{
    writeBeside(u"hang"_s, {});
    ManualClock clock;
    clock.setTimerStartedHook([this, &clock](std::chrono::milliseconds delay) {
        // Only the 20 second timer triggers the jump. The clock is advanced 300 real milliseconds
        // later from the event loop, not inside the hook while the timer is still being started.
        if (delay == 20s)
            QTimer::singleShot(300, this, [&clock] { clock.advance(20s); });
    });
    // Passed in but never cancelled, so the exception below can only stem from the time-out. It
    // carries the same message as a failed list.
    DevelopmentRunCancellation cancellation;
    try {
        awaitTask(enabled(&cancellation, clock));
        QFAIL("no time-out");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(),
                 u"Could not read installed Claude Code plugins. Open plugin management and "
                 "refresh the list."_s);
    }
}

// The child process and QTimer need an event loop, so a QCoreApplication is created, without a
// GUI.
QTEST_GUILESS_MAIN(TestDevelopmentClaudePlugins)
#include "tst_development_claude_plugins.moc"
