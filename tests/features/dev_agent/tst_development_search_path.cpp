/*
 * Checks how a developer tool is looked up along PATH and how an installed Flutter SDK is found.
 * Each test works on a temporary tree built by init() and changes PATH, in places FLUTTER_ROOT and
 * the working directory too, for the whole process. The search path is kept between calls, so a
 * test sets PATH, calls recomputeDevelopmentSearchPathForTests() and only then asks for a result.
 * cleanup() puts PATH and the working directory back before the tree is deleted.
 */
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_search_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Makes the parent folders first, since opening a QFile does not create them. A failed QVERIFY
// here returns from this helper only, so the calling test runs on with the failure recorded. The
// file gets no execute bit, which the "plain/tool" fixture relies on.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
}

} // namespace

class TestDevelopmentSearchPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void searchPath_data();
    void searchPath();
    void searchPathIsKeptUntilRecomputed();
    void lookup_data();
    void lookup();
    void missingToolIsProcessError();
    void flutterFromResolvedExecutable();
    void flutterFromEnvironment();
    void noFlutter();

private:
    std::unique_ptr<QTemporaryDir> m_tree;
    QString m_savedCurrent;
    QByteArray m_savedPath;
    // Tells an unset PATH from an empty one, as qgetenv() returns an empty array for both.
    bool m_hadPath = false;
};

void TestDevelopmentSearchPath::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    m_savedCurrent = QDir::currentPath();
    m_hadPath = qEnvironmentVariableIsSet("PATH");
    m_savedPath = qgetenv("PATH");
    // The fixture tree: a folder that only looks like a tool, the tool itself, a link to it, a
    // dangling link and a file without execute permission.
    const QString root = m_tree->path();
    QDir().mkpath(root + u"/a/git"_s);
    writeFile(root + u"/b/git"_s);
    // setPermissions replaces the whole set, so read and write have to be named along with
    // execute.
    QFile::setPermissions(root + u"/b/git"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(root + u"/plain/tool"_s);
    QDir().mkpath(root + u"/links"_s);
    QVERIFY(QFile::link(root + u"/b/git"_s, root + u"/links/linked"_s));
    // The first argument is the target. Nothing creates "missing", so this link stays dangling.
    QVERIFY(QFile::link(root + u"/missing"_s, root + u"/links/tool"_s));
}

void TestDevelopmentSearchPath::cleanup()
{
    if (m_hadPath)
        qputenv("PATH", m_savedPath);
    else
        qunsetenv("PATH");
    // Keeps a root set by one test from reaching the next.
    qunsetenv("FLUTTER_ROOT");
    // Comes after PATH is restored, because the recomputed value is the one later calls get.
    recomputeDevelopmentSearchPathForTests();
    // Some tests make the tree their working directory, so the process leaves it before it is
    // deleted.
    QDir::setCurrent(m_savedCurrent);
    m_tree.reset();
}

// Two fixed folders follow whatever PATH gives. "::/usr/bin::/bin:" splits into six parts, four of
// them empty; the two real ones stay in order and the fixed folders come after them.
void TestDevelopmentSearchPath::searchPath_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unset") << false << QString() << u"/opt/homebrew/bin:/usr/local/bin"_s;
    QTest::newRow("empty") << true << QString() << u"/opt/homebrew/bin:/usr/local/bin"_s;
    QTest::newRow("empty parts dropped")
        << true << u"::/usr/bin::/bin:"_s << u"/usr/bin:/bin:/opt/homebrew/bin:/usr/local/bin"_s;
    // A relative part stays in the path text even though lookup() expects it to be passed over
    // when a tool is searched.
    QTest::newRow("relative part kept")
        << true << u"bin:/usr/bin"_s << u"bin:/usr/bin:/opt/homebrew/bin:/usr/local/bin"_s;
}

void TestDevelopmentSearchPath::searchPath()
{
    QFETCH(bool, set);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // On Unix an empty value leaves the variable set but empty, which is what separates the
    // "empty" row from "unset".
    if (set)
        qputenv("PATH", path.toUtf8());
    else
        qunsetenv("PATH");
    recomputeDevelopmentSearchPathForTests();
    QCOMPARE(developmentSearchPath(), expected);
}

// The second PATH is set without a recompute, so the answer must still be built from "/first".
void TestDevelopmentSearchPath::searchPathIsKeptUntilRecomputed()
{
    qputenv("PATH", "/first");
    recomputeDevelopmentSearchPathForTests();
    qputenv("PATH", "/second");
    QCOMPARE(developmentSearchPath(), u"/first:/opt/homebrew/bin:/usr/local/bin"_s);
}

// "R/" stands for the root of the temporary tree, which is not known until init() has run.
// lookup() swaps it in: with a root of /tmp/x, "R/a:R/b" becomes "/tmp/x/a:/tmp/x/b".
void TestDevelopmentSearchPath::lookup_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("directory skipped") << u"R/a:R/b"_s << u"git"_s << u"R/b/git"_s;
    QTest::newRow("first wins") << u"R/b:R/links"_s << u"git"_s << u"R/b/git"_s;
    // The expected path is that of the link, not of the file it points to.
    QTest::newRow("link followed, path kept") << u"R/links"_s << u"linked"_s << u"R/links/linked"_s;
    QTest::newRow("dangling link skipped")
        << u"R/links:R/plain"_s << u"tool"_s << u"R/plain/tool"_s;
    QTest::newRow("no execute permission needed") << u"R/plain"_s << u"tool"_s << u"R/plain/tool"_s;
    QTest::newRow("relative part skipped") << u"plain:R/b"_s << u"git"_s << u"R/b/git"_s;
    QTest::newRow("empty part dropped") << u":R/b:"_s << u"git"_s << u"R/b/git"_s;
}

void TestDevelopmentSearchPath::lookup()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString root = m_tree->path();
    qputenv("PATH", path.replace(u"R/"_s, root + u'/').toUtf8());
    recomputeDevelopmentSearchPathForTests();
    // "plain" as a relative part would find the fixture from inside the tree.
    QDir::setCurrent(root);
    QCOMPARE(developmentExecutable(name), expected.replace(u"R/"_s, root + u'/'));
}

void TestDevelopmentSearchPath::missingToolIsProcessError()
{
    // The folder "a" holds nothing but a directory named "git". The fixed folders are searched as
    // well, so the name asked for must be one that no machine has.
    qputenv("PATH", (m_tree->path() + u"/a"_s).toUtf8());
    recomputeDevelopmentSearchPathForTests();
    try {
        developmentExecutable(u"kestrin-no-such-tool"_s);
        // Reached only when the lookup returns instead of throwing.
        QFAIL("a missing tool was found");
    } catch (const DevelopmentProcessException &error) {
        QVERIFY(error.isExecutableNotFound());
        QCOMPARE(error.message(), u"Executable not found"_s);
        QCOMPARE(error.executable(), u"kestrin-no-such-tool"_s);
        QVERIFY(error.arguments().isEmpty());
    }
}

// The "flutter" on PATH is a link, so the SDK is found only by following it to sdk/bin/flutter and
// going up from there. FLUTTER_ROOT names a folder that does not exist, so the answer cannot come
// from it.
void TestDevelopmentSearchPath::flutterFromResolvedExecutable()
{
    const QString sdk = m_tree->path() + u"/sdk"_s;
    writeFile(sdk + u"/bin/flutter"_s);
    writeFile(sdk + u"/packages/flutter/pubspec.yaml"_s);
    QDir().mkpath(m_tree->path() + u"/shims"_s);
    QVERIFY(QFile::link(sdk + u"/bin/flutter"_s, m_tree->path() + u"/shims/flutter"_s));
    qputenv("PATH", (m_tree->path() + u"/shims"_s).toUtf8());
    qputenv("FLUTTER_ROOT", (m_tree->path() + u"/elsewhere"_s).toUtf8());
    recomputeDevelopmentSearchPathForTests();
    // The temporary folder may itself lie behind a link, hence the canonical form on the expected
    // side.
    QCOMPARE(installedFlutterSdk(), std::optional<QString>(QDir(sdk).canonicalPath()));
}

// A "flutter" is on PATH, but no packages/flutter/pubspec.yaml lies beside its bin folder, so it
// does not count as an SDK and FLUTTER_ROOT decides. That root comes back as written, not in
// canonical form.
void TestDevelopmentSearchPath::flutterFromEnvironment()
{
    const QString sdk = m_tree->path() + u"/sdk"_s;
    writeFile(sdk + u"/packages/flutter/pubspec.yaml"_s);
    writeFile(m_tree->path() + u"/fake/bin/flutter"_s);
    qputenv("PATH", (m_tree->path() + u"/fake/bin"_s).toUtf8());
    qputenv("FLUTTER_ROOT", sdk.toUtf8());
    recomputeDevelopmentSearchPathForTests();
    QCOMPARE(installedFlutterSdk(), std::optional<QString>(sdk));
}

void TestDevelopmentSearchPath::noFlutter()
{
    const QString sdk = m_tree->path() + u"/sdk"_s;
    writeFile(sdk + u"/packages/flutter/pubspec.yaml"_s);
    qputenv("PATH", (m_tree->path() + u"/a"_s).toUtf8());
    recomputeDevelopmentSearchPathForTests();
    // A relative root never counts, even where it would resolve.
    QDir::setCurrent(m_tree->path());
    // From the tree, "sdk" would lead to a folder with the pubspec file, so only its being
    // relative rules it out.
    qputenv("FLUTTER_ROOT", "sdk");
    QCOMPARE(installedFlutterSdk(), std::nullopt);
    qunsetenv("FLUTTER_ROOT");
    QCOMPARE(installedFlutterSdk(), std::nullopt);
}

// No test needs a window, so a core application is enough. The class is declared in this source
// file, so its moc output is included after it.
QTEST_GUILESS_MAIN(TestDevelopmentSearchPath)
#include "tst_development_search_path.moc"
