/*
 * Builds package folders, links and launcher scripts in a temporary directory and checks what
 * DevelopmentCliLookup finds in them. Each PATH-based test points PATH at chosen folders with
 * usePath() and compares the answer with the expected path. The installed() helper waits for the
 * whole asynchronous lookup, while the other tests call single steps such as npmLauncher() and
 * cliPackage() directly. PATH belongs to the whole process, so init() saves it, cleanup() restores
 * it, and the search path is recomputed after each change.
 */
#include "core/app_clock.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/runtime/development_cli_lookup.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A package folder: its manifest and which of the two modules it has.
void makePackage(const QString &directory,
                 const QByteArray &manifest,
                 bool connect = true,
                 bool auth = true)
{
    // A null array means no package.json at all; an empty but non-null one would still create the
    // file.
    if (!manifest.isNull())
        writeFile(directory + u"/package.json"_s, manifest);
    if (connect)
        writeFile(directory + u"/src/connect.mjs"_s, "export {};\n");
    if (auth)
        writeFile(directory + u"/src/auth.mjs"_s, "export {};\n");
}

} // namespace

class TestDevelopmentCliLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void searchDirectoriesKeepAbsoluteParts();
    void npmMustResolveToAScript();
    void cliPackageRecognition_data();
    void cliPackageRecognition();
    void eitherNameUnderNodeModules();
    void kestrinCommandLeadsToItsPackage();
    void globalRootOfNpmIsAsked();
    void privateInstallIsTheLastResort();

private:
    void usePath(const QString &path);
    std::optional<QString> installed();

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedPath;
    QString m_node;
};

void TestDevelopmentCliLookup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_savedPath = qgetenv("PATH");
    // Before the tests narrow PATH.
    m_node = QStandardPaths::findExecutable(u"node"_s);
}

void TestDevelopmentCliLookup::cleanup()
{
    qputenv("PATH", m_savedPath);
    // Must follow the restore, so that the search path is built from the original PATH again.
    recomputeDevelopmentSearchPathForTests();
    m_dir.reset();
}

void TestDevelopmentCliLookup::usePath(const QString &path)
{
    qputenv("PATH", path.toUtf8());
    recomputeDevelopmentSearchPathForTests();
}

// Passes an environment that holds PATH and nothing else, so no other variable of the test process
// reaches the lookup. The private folder does not exist until a test creates it.
std::optional<QString> TestDevelopmentCliLookup::installed()
{
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, developmentSearchPath());
    return awaitTask(DevelopmentCliLookup::installedCli(m_node,
                                                        environment,
                                                        m_dir->filePath(u"private/node_modules"_s),
                                                        nullptr,
                                                        AppClock::system()));
}

void TestDevelopmentCliLookup::searchDirectoriesKeepAbsoluteParts()
{
    usePath(u"/a::relative/bin:/b"_s);
    // The empty part between the two colons and the relative part are dropped, the order is kept,
    // and two fixed folders come last.
    QCOMPARE(DevelopmentCliLookup::searchDirectories(),
             (QStringList{u"/a"_s, u"/b"_s, u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s}));
}

void TestDevelopmentCliLookup::npmMustResolveToAScript()
{
    const QString plain = m_dir->filePath(u"plain"_s);
    writeFile(plain + u"/npm"_s, "#!/bin/sh\n");
    const QString linked = m_dir->filePath(u"linked"_s);
    writeFile(m_dir->filePath(u"lib/npm-cli.js"_s), "// npm\n");
    QDir().mkpath(linked);
    QVERIFY(QFile::link(m_dir->filePath(u"lib/npm-cli.js"_s), linked + u"/npm"_s));
    // This npm is a plain shell file that leads to no script, so there is no launcher.
    usePath(plain);
    QCOMPARE(DevelopmentCliLookup::npmLauncher(), std::nullopt);
    // The plain folder comes first, so the linked one is reached only if the unusable npm is
    // passed over instead of ending the search. The answer is the link's target, not the link.
    usePath(plain + u':' + linked);
    QCOMPARE(DevelopmentCliLookup::npmLauncher(),
             std::optional<QString>(
                 QFileInfo(m_dir->filePath(u"lib/npm-cli.js"_s)).canonicalFilePath()));
}

void TestDevelopmentCliLookup::cliPackageRecognition_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("auth");
    QTest::addColumn<bool>("expected");
    QTest::newRow("production name")
        << QByteArray(R"({"name":"@kestrin/cli"})") << true << true << true;
    QTest::newRow("development name, any version")
        << QByteArray(R"({"name":"@kestrin-dev/cli","version":"9.9.9"})") << true << true << true;
    // The name starts with a valid one, so this row fails if only a prefix is compared.
    QTest::newRow("wrong name") << QByteArray(R"({"name":"@kestrin/cli-x"})") << true << true
                                << false;
    QTest::newRow("missing connect module")
        << QByteArray(R"({"name":"@kestrin/cli"})") << false << true << false;
    QTest::newRow("missing auth module")
        << QByteArray(R"({"name":"@kestrin/cli"})") << true << false << false;
    QTest::newRow("not JSON") << QByteArray("name=@kestrin/cli") << true << true << false;
    // Valid JSON whose root is an array, which has no name to read.
    QTest::newRow("not an object") << QByteArray(R"(["@kestrin/cli"])") << true << true << false;
    QTest::newRow("no manifest") << QByteArray() << true << true << false;
}

void TestDevelopmentCliLookup::cliPackageRecognition()
{
    QFETCH(QByteArray, manifest);
    QFETCH(bool, connect);
    QFETCH(bool, auth);
    QFETCH(bool, expected);
    const QString directory = m_dir->filePath(u"package"_s);
    // makePackage() decides with isNull(), so an empty manifest is turned into a null one to leave
    // the file out.
    makePackage(directory, manifest.isEmpty() ? QByteArray() : manifest, connect, auth);
    QCOMPARE(DevelopmentCliLookup::isCliPackage(directory), expected);
}

void TestDevelopmentCliLookup::eitherNameUnderNodeModules()
{
    const QString modules = m_dir->filePath(u"node_modules"_s);
    QCOMPARE(DevelopmentCliLookup::cliPackage(modules), std::nullopt);
    makePackage(modules + u"/@kestrin-dev/cli"_s, R"({"name":"@kestrin-dev/cli"})");
    QCOMPARE(DevelopmentCliLookup::cliPackage(modules),
             std::optional<QString>(modules + u"/@kestrin-dev/cli"_s));
    // Now both packages are present and @kestrin/cli wins, although the other one was there first.
    makePackage(modules + u"/@kestrin/cli"_s, R"({"name":"@kestrin/cli"})");
    QCOMPARE(DevelopmentCliLookup::cliPackage(modules),
             std::optional<QString>(modules + u"/@kestrin/cli"_s));
}

void TestDevelopmentCliLookup::kestrinCommandLeadsToItsPackage()
{
    const QString package = m_dir->filePath(u"global/lib/node_modules/@kestrin/cli"_s);
    makePackage(package, R"({"name":"@kestrin/cli"})");
    writeFile(package + u"/bin/kestrin"_s, "#!/usr/bin/env node\n");
    const QString bin = m_dir->filePath(u"global/bin"_s);
    QDir().mkpath(bin);
    // The command in global/bin is a link into the package, so the lookup has to follow it and
    // climb from bin/kestrin to the package folder.
    QVERIFY(QFile::link(package + u"/bin/kestrin"_s, bin + u"/kestrin"_s));
    usePath(bin);
    QCOMPARE(installed(), std::optional<QString>(QFileInfo(package).canonicalFilePath()));
}

void TestDevelopmentCliLookup::globalRootOfNpmIsAsked()
{
    const QString root = m_dir->filePath(u"npm-global/lib/node_modules"_s);
    makePackage(root + u"/@kestrin-dev/cli"_s, R"({"name":"@kestrin-dev/cli"})");
    // An npm script that answers "root -g" and records what it was asked.
    const QString script = m_dir->filePath(u"npm/bin/npm-cli.js"_s);
    // The script logs its arguments beside itself, then prints a notice before the root and pads
    // the root with spaces. The lookup therefore has to pick the right line and trim it.
    writeFile(script,
              "import { appendFileSync } from 'node:fs';\n"
              "appendFileSync(new URL('./argv.log', import.meta.url), process.argv.slice(2).join(' "
              "') + '\\n');\n"
              "console.log('some notice');\n"
              "console.log('  " +
                  root.toUtf8() + "  ');\n");
    // Makes node load the .js file as an ES module, which its import statement and import.meta
    // need.
    writeFile(m_dir->filePath(u"npm/bin/package.json"_s), R"({"type":"module"})");
    const QString bin = m_dir->filePath(u"bin"_s);
    QDir().mkpath(bin);
    QVERIFY(QFile::link(script, bin + u"/npm"_s));
    usePath(bin);
    QCOMPARE(installed(), std::optional<QString>(root + u"/@kestrin-dev/cli"_s));
    QFile log(m_dir->filePath(u"npm/bin/argv.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // One line means npm was run once, with exactly these arguments.
    QCOMPARE(log.readAll(), QByteArray("root -g\n"));
}

void TestDevelopmentCliLookup::privateInstallIsTheLastResort()
{
    usePath(m_dir->filePath(u"empty"_s));
    QCOMPARE(installed(), std::nullopt);
    makePackage(m_dir->filePath(u"private/node_modules/@kestrin/cli"_s),
                R"({"name":"@kestrin/cli"})");
    // The same call found nothing a moment ago, so a failed lookup must not be remembered.
    QCOMPARE(installed(),
             std::optional<QString>(m_dir->filePath(u"private/node_modules/@kestrin/cli"_s)));
}

QTEST_GUILESS_MAIN(TestDevelopmentCliLookup)
#include "tst_development_cli_lookup.moc"
