#include "core/app_clock.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/runtime/development_cli_lookup.h"
#include "features/dev_agent/runtime/development_package_installer.h"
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

class TestDevelopmentPackageInstaller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void installsIntoThePrefixWithoutScripts();
    void failedInstallNamesTheLabel();
    void missingNpmIsRefused();
    void hangingInstallTimesOut();
    void preparationEnvironmentIsAnAllowList();

private:
    void setBehaviour(const QByteArray &behaviour);
    DevelopmentPackageInstaller::Request request();
    QList<Json> calls() const;

    // Made anew by init and dropped by cleanup, so one test's log, behaviour file and installed
    // tree cannot reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedPath;
    QString m_node;
    // English and Chinese messages in turn, two entries for each progress report.
    QStringList m_progress;
};

void TestDevelopmentPackageInstaller::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_savedPath = qgetenv("PATH");
    // Must come before PATH is replaced, because the new PATH holds just the temporary bin folder,
    // where there is no node.
    m_node = QStandardPaths::findExecutable(u"node"_s);
    const QString npm = m_dir->filePath(u"npm/npm-cli.js"_s);
    QDir().mkpath(m_dir->filePath(u"npm"_s));
    QVERIFY(QFile::copy(
        TestPaths::source(KESTRIN_AI_DEVELOPMENT_FIXTURES) + u"/fake_npm/npm-cli.js"_s, npm));
    QDir().mkpath(m_dir->filePath(u"bin"_s));
    // The command is a link to the script, laid out so that npm-cli.js can be found by following
    // it.
    QVERIFY(QFile::link(npm, m_dir->filePath(u"bin/npm"_s)));
    qputenv("PATH", m_dir->filePath(u"bin"_s).toUtf8());
    // The search path has to be worked out again after PATH changes, or lookups would go on using
    // the earlier result.
    recomputeDevelopmentSearchPathForTests();
    m_progress.clear();
}

// Restores PATH before recomputing, since the recomputation reads it.
void TestDevelopmentPackageInstaller::cleanup()
{
    qputenv("PATH", m_savedPath);
    recomputeDevelopmentSearchPathForTests();
    m_dir.reset();
}

// Has to run before the install starts, as the script takes its mode from this file.
void TestDevelopmentPackageInstaller::setBehaviour(const QByteArray &behaviour)
{
    QFile file(m_dir->filePath(u"npm/behaviour"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(behaviour);
}

DevelopmentPackageInstaller::Request TestDevelopmentPackageInstaller::request()
{
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, developmentSearchPath());
    return {.node = m_node,
            .prefix = m_dir->filePath(u"data/cli/api.example"_s),
            .package = u"@kestrin-dev/cli@0.1.25"_s,
            .label = u"KESTRIN CLI"_s,
            .environment = environment,
            .onProgress = [this](const QString &english, const QString &chinese) {
                m_progress << english << chinese;
            }};
}

// Reads one JSON value from each line of the log. A missing log gives an empty list, and lines
// that do not parse, such as the empty one after the last line feed, are skipped.
QList<Json> TestDevelopmentPackageInstaller::calls() const
{
    QList<Json> calls;
    QFile file(m_dir->filePath(u"npm/calls.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (const std::optional<Json> call = parseJson(line))
            calls.append(*call);
    }
    return calls;
}

void TestDevelopmentPackageInstaller::installsIntoThePrefixWithoutScripts()
{
    awaitTask(DevelopmentPackageInstaller::install(request(), nullptr, AppClock::system()));
    QCOMPARE(m_progress, (QStringList{u"Installing KESTRIN CLI…"_s, u"正在安装 KESTRIN CLI…"_s}));
    const QString prefix = m_dir->filePath(u"data/cli/api.example"_s);
    // value(0) gives a default Json when nothing was logged, so a missing call fails the
    // comparison instead of reading out of range.
    QCOMPARE(JsonRead::stringList(calls().value(0), "argv"),
             (QStringList{u"install"_s,
                          u"--prefix"_s,
                          prefix,
                          u"--ignore-scripts"_s,
                          u"--no-audit"_s,
                          u"--no-fund"_s,
                          u"@kestrin-dev/cli@0.1.25"_s}));
    QVERIFY(DevelopmentCliLookup::cliPackage(prefix + u"/node_modules"_s));
}

// The user sees the label from the request, not the package name, and the same failure is worded
// in both languages.
void TestDevelopmentPackageInstaller::failedInstallNamesTheLabel()
{
    setBehaviour("fail");
    try {
        awaitTask(DevelopmentPackageInstaller::install(request(), nullptr, AppClock::system()));
        QFAIL("a failed install passed");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(),
                 u"Could not install KESTRIN CLI. Check your connection and retry."_s);
        QCOMPARE(error.chinese(), u"无法安装 KESTRIN CLI，请检查网络后重试。"_s);
    }
}

void TestDevelopmentPackageInstaller::missingNpmIsRefused()
{
    // Removes the link alone; the script stays, but nothing named npm is left on PATH.
    QFile::remove(m_dir->filePath(u"bin/npm"_s));
    try {
        awaitTask(DevelopmentPackageInstaller::install(request(), nullptr, AppClock::system()));
        QFAIL("installed without npm");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), u"npm is required to install the development tools."_s);
    }
    // The refusal must come before any folder is made, so not even the parent of the prefix may
    // exist.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"data"_s)));
}

// Tests a three-minute limit in a fraction of a second by moving a manual clock.
void TestDevelopmentPackageInstaller::hangingInstallTimesOut()
{
    setBehaviour("hang");
    ManualClock clock;
    // Set before the install so that it sees the timer start. Once a 180 s timer begins, it waits
    // 300 ms of real time and then moves the clock by the full 180 s; timers of other lengths are
    // ignored.
    clock.setTimerStartedHook([this, &clock](std::chrono::milliseconds delay) {
        if (delay == 180s)
            QTimer::singleShot(300, this, [&clock] { clock.advance(180s); });
    });
    DevelopmentRunCancellation cancellation;
    try {
        awaitTask(DevelopmentPackageInstaller::install(request(), &cancellation, clock));
        QFAIL("no time-out");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), u"KESTRIN CLI setup timed out. Please try again."_s);
    }
}

// Compares the full list of names, so one unexpected extra fails too. Of the seven, four pass from
// the application, https_proxy comes from the second argument, and the builder supplies PATH and
// NODE_USE_ENV_PROXY.
void TestDevelopmentPackageInstaller::preparationEnvironmentIsAnAllowList()
{
    QProcessEnvironment application;
    application.insert(u"HOME"_s, u"/home/dev"_s);
    application.insert(u"npm_config_registry"_s, u"http://127.0.0.1:9/"_s);
    application.insert(u"npm_config_ignore_scripts"_s, u"false"_s);
    application.insert(u"NODE_OPTIONS"_s, u"--require /tmp/evil.js"_s);
    application.insert(u"KESTRIN_MADE_UP_TOKEN"_s, u"hunter2"_s);
    application.insert(u"DISPLAY"_s, u":0"_s);
    const QProcessEnvironment environment = DevelopmentEnvironment::preparation(
        application, {{u"https_proxy"_s, u"http://proxy:3128"_s}});
    QStringList names = environment.keys();
    // Sorting makes the comparison independent of the order of keys. It goes by character code, so
    // capitals come before small letters.
    names.sort();
    QCOMPARE(names,
             (QStringList{u"DISPLAY"_s,
                          u"HOME"_s,
                          u"NODE_USE_ENV_PROXY"_s,
                          u"PATH"_s,
                          u"https_proxy"_s,
                          u"npm_config_ignore_scripts"_s,
                          u"npm_config_registry"_s}));
    QCOMPARE(environment.value(u"NODE_USE_ENV_PROXY"_s), u"1"_s);
    QCOMPARE(environment.value(u"PATH"_s), developmentSearchPath());
}

QTEST_GUILESS_MAIN(TestDevelopmentPackageInstaller)
#include "tst_development_package_installer.moc"
