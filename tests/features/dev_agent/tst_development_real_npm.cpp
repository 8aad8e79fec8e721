/*
 * Runs the machine's npm against a fake registry on the loopback and checks what the lookup and
 * the installer leave on disk. init() builds a temporary folder whose bin holds links to node and
 * npm, narrows PATH to it and recomputes the search path; cleanup() undoes this in reverse.
 * environment() points npm at that folder and registry, while pack() and packument() make the
 * archives and documents the registry serves. pack() needs the PATH saved by init(), so it works
 * only between init() and cleanup().
 */
#include "core/app_clock.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/runtime/development_cli_lookup.h"
#include "features/dev_agent/runtime/development_package_installer.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The machine's own npm, offline: the global root query and an install from a registry on the
// loopback whose packages carry every install script.
class TestDevelopmentRealNpm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void globalRootFindsTheCli();
    void installFromTheRegistryRunsNoScript();

private:
    static void write(const QString &path, const QByteArray &bytes);
    // A package folder packed as npm packs one ("package/" inside a gzipped tar).
    QByteArray pack(const QString &name, const Json &manifest);
    // The registry's document of a package with one version.
    Json packument(const Json &manifest, const QByteArray &tarball, const QString &file) const;
    QProcessEnvironment environment() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeService> m_registry;
    QString m_node;
    QString m_npm;
    // Found before the test narrows PATH.
    QString m_tar;
    // The PATH from before init() narrowed it. cleanup() puts it back, and pack() hands it to tar.
    QByteArray m_savedPath;
};

void TestDevelopmentRealNpm::initTestCase()
{
    m_node = QStandardPaths::findExecutable(u"node"_s);
    // The canonical path follows the npm command's link to the file behind it. A missing npm gives
    // an empty path and a shell wrapper gives one without ".js", so both end in the skip below.
    m_npm = QFileInfo(QStandardPaths::findExecutable(u"npm"_s)).canonicalFilePath();
    m_tar = QStandardPaths::findExecutable(u"tar"_s);
    if (m_node.isEmpty() || !m_npm.endsWith(u".js"_s) || m_tar.isEmpty())
        QSKIP("needs Node.js, tar and an npm whose command links to its script");
}

// Builds a fresh folder and registry for one test, so that neither packages nor request counts
// carry over.
void TestDevelopmentRealNpm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_registry = std::make_unique<FakeService>();
    QDir().mkpath(m_dir->filePath(u"bin"_s));
    QDir().mkpath(m_dir->filePath(u"home"_s));
    QVERIFY(QFile::link(m_node, m_dir->filePath(u"bin/node"_s)));
    // The link points straight at npm's script but is named plain "npm", so a lookup on the
    // narrowed PATH finds it beside node.
    QVERIFY(QFile::link(m_npm, m_dir->filePath(u"bin/npm"_s)));
    m_savedPath = qgetenv("PATH");
    qputenv("PATH", m_dir->filePath(u"bin"_s).toUtf8());
    // The search path follows PATH, so it is recomputed after each change; environment() reads it
    // later through developmentSearchPath().
    recomputeDevelopmentSearchPathForTests();
}

void TestDevelopmentRealNpm::cleanup()
{
    // PATH comes back before the search path is recomputed. Without this the next init() would
    // save the narrowed PATH as the machine's, and tar would no longer find gzip.
    qputenv("PATH", m_savedPath);
    recomputeDevelopmentSearchPathForTests();
    m_registry.reset();
    m_dir.reset();
}

// Creates the parent folders too. A failed QVERIFY leaves only this helper, so the calling test
// runs on, already marked as failed. The file is flushed and closed when it goes out of scope.
void TestDevelopmentRealNpm::write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QProcessEnvironment TestDevelopmentRealNpm::environment() const
{
    // Nothing of the machine's npm set-up: its own home, cache and prefix, no network but ours.
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, developmentSearchPath());
    environment.insert(u"HOME"_s, m_dir->filePath(u"home"_s));
    environment.insert(u"npm_config_cache"_s, m_dir->filePath(u"cache"_s));
    // On Unix npm keeps global packages in lib/node_modules below the prefix, which is where
    // globalRootFindsTheCli() puts its package.
    environment.insert(u"npm_config_prefix"_s, m_dir->filePath(u"global"_s));
    // npm's check for a newer version of itself asks the registry, and globalRootFindsTheCli()
    // counts requests.
    environment.insert(u"npm_config_update_notifier"_s, u"false"_s);
    environment.insert(u"npm_config_registry"_s, m_registry->baseUrl().toString() + u'/');
    return environment;
}

// Writes the package below packing/<name>, archives it beside that folder and returns the
// archive's bytes. An empty result means that tar failed or the archive could not be read, which
// the caller has to check.
QByteArray TestDevelopmentRealNpm::pack(const QString &name, const Json &manifest)
{
    const QString folder = m_dir->filePath(u"packing/"_s + name);
    const QString marker = m_dir->filePath(u"marker"_s);
    write(folder + u"/package/package.json"_s, toJsonBytes(manifest));
    // The marker's path goes in as a JSON string, which is also a valid JavaScript literal, so
    // quotes or backslashes in it are escaped. A hook started as "node hook.js install" appends
    // the line "install" to the marker.
    write(folder + u"/package/hook.js"_s,
          "require('node:fs').appendFileSync(" + toJsonBytes(Json(marker.toStdString())) +
              ", process.argv[2] + '\\n');\n");
    write(folder + u"/package/src/connect.mjs"_s, "export {};\n");
    write(folder + u"/package/src/auth.mjs"_s, "export {};\n");
    QProcess tar;
    // gzip is found on the machine's PATH.
    QProcessEnvironment machine = QProcessEnvironment::systemEnvironment();
    machine.insert(u"PATH"_s, QString::fromUtf8(m_savedPath));
    tar.setProcessEnvironment(machine);
    // With -C tar enters the folder first, so the archive's entries start with "package/" and not
    // with the temporary path.
    tar.start(m_tar, {u"-czf"_s, folder + u".tgz"_s, u"-C"_s, folder, u"package"_s});
    if (!tar.waitForFinished(10000) || tar.exitCode() != 0)
        return {};
    QFile packed(folder + u".tgz"_s);
    return packed.open(QIODevice::ReadOnly) ? packed.readAll() : QByteArray();
}

Json TestDevelopmentRealNpm::packument(const Json &manifest,
                                       const QByteArray &tarball,
                                       const QString &file) const
{
    Json version = manifest;
    version["hasInstallScript"] = true;
    // Both digests cover the same bytes that the tarball route serves; npm refuses an archive that
    // does not match them. The first is SHA-1 in hex, the second SHA-512 in base64 behind its
    // algorithm's name.
    version["dist"] = {
        {"tarball", m_registry->url(u"/tarballs/"_s + file).toString().toStdString()},
        {"shasum",
         QCryptographicHash::hash(tarball, QCryptographicHash::Sha1).toHex().toStdString()},
        {"integrity",
         "sha512-" + QCryptographicHash::hash(tarball, QCryptographicHash::Sha512)
                         .toBase64()
                         .toStdString()}};
    const std::string number = manifest["version"];
    return {{"name", manifest["name"]},
            {"dist-tags", {{"latest", number}}},
            {"versions", {{number, version}}}};
}

void TestDevelopmentRealNpm::globalRootFindsTheCli()
{
    const QString global = m_dir->filePath(u"global/lib/node_modules/@kestrin-dev/cli"_s);
    write(global + u"/package.json"_s, R"({"name":"@kestrin-dev/cli","version":"0.0.1"})");
    write(global + u"/src/connect.mjs"_s, "export {};\n");
    write(global + u"/src/auth.mjs"_s, "export {};\n");
    // Nothing creates private/node_modules in this test, so the package can be found only through
    // npm's global root.
    const std::optional<QString> found =
        awaitTask(DevelopmentCliLookup::installedCli(m_dir->filePath(u"bin/node"_s),
                                                     environment(),
                                                     m_dir->filePath(u"private/node_modules"_s),
                                                     nullptr,
                                                     AppClock::system()),
                  30000);
    QCOMPARE(found, std::optional<QString>(global));
    // Asking for the root needs no registry.
    QCOMPARE(m_registry->requestCount(), 0);
}

void TestDevelopmentRealNpm::installFromTheRegistryRunsNoScript()
{
    // Each hook passes its own name to hook.js, so the marker would tell which one ran.
    const Json scripts = {{"preinstall", "node hook.js preinstall"},
                          {"install", "node hook.js install"},
                          {"postinstall", "node hook.js postinstall"},
                          {"prepare", "node hook.js prepare"}};
    // The dependency makes npm resolve and fetch a second package, which carries the same scripts.
    const Json cli = {{"name", "@kestrin-dev/cli"},
                      {"version", "0.1.25"},
                      {"scripts", scripts},
                      {"dependencies", {{"kestrin-helper", "1.0.0"}}}};
    const Json helper = {{"name", "kestrin-helper"}, {"version", "1.0.0"}, {"scripts", scripts}};
    const QByteArray cliTarball = pack(u"cli"_s, cli);
    const QByteArray helperTarball = pack(u"helper"_s, helper);
    QVERIFY(!cliTarball.isEmpty() && !helperTarball.isEmpty());
    const FakeResponse cliDocument = FakeResponse::json(packument(cli, cliTarball, u"cli.tgz"_s));
    // The slash in a scoped name may arrive encoded in either letter case or plain, so the three
    // spellings get the same document.
    for (const char *path : {"/@kestrin-dev%2fcli", "/@kestrin-dev%2Fcli", "/@kestrin-dev/cli"})
        m_registry->route("GET", path, cliDocument);
    m_registry->route("GET",
                      "/kestrin-helper",
                      FakeResponse::json(packument(helper, helperTarball, u"helper.tgz"_s)));
    m_registry->route(
        "GET", "/tarballs/cli.tgz", FakeResponse::bytes(cliTarball, "application/octet-stream"));
    m_registry->route("GET",
                      "/tarballs/helper.tgz",
                      FakeResponse::bytes(helperTarball, "application/octet-stream"));

    QProcessEnvironment hostile = environment();
    // The user's npm asks for scripts; the install's own flag wins.
    hostile.insert(u"npm_config_ignore_scripts"_s, u"false"_s);
    const QString prefix = m_dir->filePath(u"private"_s);
    DevelopmentPackageInstaller::Request request{.node = m_dir->filePath(u"bin/node"_s),
                                                 .prefix = prefix,
                                                 .package = u"@kestrin-dev/cli@0.1.25"_s,
                                                 .label = u"KESTRIN CLI"_s,
                                                 .environment = hostile,
                                                 .timeout = 60s,
                                                 .onProgress = {}};
    // The wait is longer than the request's own 60 s, so the installer's timeout comes first.
    awaitTask(DevelopmentPackageInstaller::install(request, nullptr, AppClock::system()), 90000);

    QCOMPARE(DevelopmentCliLookup::cliPackage(prefix + u"/node_modules"_s),
             std::optional<QString>(prefix + u"/node_modules/@kestrin-dev/cli"_s));
    // npm places the dependency beside the CLI at the top of node_modules.
    QVERIFY(QFileInfo::exists(prefix + u"/node_modules/kestrin-helper/package.json"_s));
    // Two packages with four scripts each share this marker; a single one that ran would have
    // created it.
    QVERIFY2(!QFileInfo::exists(m_dir->filePath(u"marker"_s)),
             QFile(m_dir->filePath(u"marker"_s)).fileName().toUtf8().constData());
    QVERIFY(!m_registry->requests("GET", "/tarballs/helper.tgz").isEmpty());
}

QTEST_GUILESS_MAIN(TestDevelopmentRealNpm)
#include "tst_development_real_npm.moc"
