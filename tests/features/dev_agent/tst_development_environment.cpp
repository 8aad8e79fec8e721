/*
 * Checks which environment variables get through to child processes. A made-up application
 * environment goes through three builders, each letting through more than the one before, and the
 * result is compared with lists of names that must be present or absent. A second test starts a
 * real child and reads what it was given.
 */
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_process.h"
#include "features/dev_agent/engine/development_search_path.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Names that no builder may let through. Both tests use this list, and each name needs a value in
// application(), or its absence would prove nothing.
const QStringList kForbidden{
    u"NODE_OPTIONS"_s, u"LD_PRELOAD"_s, u"BASH_ENV"_s, u"GIT_DIR"_s, u"KESTRIN_MADE_UP_SECRET"_s};

// Holds forbidden names beside permitted ones, so one input serves all three levels.
QProcessEnvironment application()
{
    QProcessEnvironment environment;
    environment.insert(u"NODE_OPTIONS"_s, u"--require /tmp/evil.js"_s);
    environment.insert(u"LD_PRELOAD"_s, u"/tmp/evil.so"_s);
    environment.insert(u"BASH_ENV"_s, u"/tmp/evil.sh"_s);
    environment.insert(u"GIT_DIR"_s, u"/tmp/other"_s);
    environment.insert(u"KESTRIN_MADE_UP_SECRET"_s, u"s3cret"_s);
    environment.insert(u"PATH"_s, u"/should/not/pass"_s);
    environment.insert(u"HOME"_s, u"/home/u"_s);
    environment.insert(u"LC_TIME"_s, u"C"_s);
    environment.insert(u"TMPDIR"_s, u"/tmp/u"_s);
    environment.insert(u"DISPLAY"_s, u":1"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, u"/run/user/1"_s);
    environment.insert(u"npm_config_registry"_s, u"https://registry.example"_s);
    environment.insert(u"NODE_EXTRA_CA_CERTS"_s, u"/etc/ca.pem"_s);
    return environment;
}

} // namespace

class TestDevelopmentEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builders_data();
    void builders();
    void noChildSeesTheApplicationsSecrets();
};

void TestDevelopmentEnvironment::builders_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList desktop{u"DISPLAY"_s, u"XDG_RUNTIME_DIR"_s};
    const QStringList npm{u"npm_config_registry"_s, u"NODE_EXTRA_CA_CERTS"_s};
    const QStringList base{u"HOME"_s, u"LC_TIME"_s, u"TMPDIR"_s, u"PATH"_s};
    // What a higher level adds is listed as absent at the lower one, so a name let through too
    // early fails as well.
    QTest::newRow("base") << 0 << base << kForbidden + desktop + npm;
    QTest::newRow("tool") << 1 << base + desktop << kForbidden + npm;
    QTest::newRow("npm") << 2 << base + desktop + npm << kForbidden;
}

// Level 0 is base, 1 is tool and any other value is npm.
void TestDevelopmentEnvironment::builders()
{
    QFETCH(int, level);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QProcessEnvironment environment = level == 0 ? DevelopmentEnvironment::base(application())
                                            : level == 1
                                                ? DevelopmentEnvironment::tool(application())
                                                : DevelopmentEnvironment::npm(application());
    for (const QString &name : present)
        QVERIFY2(environment.contains(name), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!environment.contains(name), qPrintable(name));
    // PATH is present at each level but must not be the inherited value; the builder puts the
    // search path in its place.
    QCOMPARE(environment.value(u"PATH"_s), developmentSearchPath());
}

// Puts the names into this process's real environment, then has env print what the child received.
void TestDevelopmentEnvironment::noChildSeesTheApplicationsSecrets()
{
    const QProcessEnvironment source = application();
    for (const QString &name : kForbidden)
        qputenv(name.toUtf8().constData(), source.value(name).toUtf8());
    QProcess process;
    DevelopmentProcess::start(
        process,
        u"/usr/bin/env"_s,
        {},
        DevelopmentEnvironment::npm(QProcessEnvironment::systemEnvironment()));
    QVERIFY(process.waitForFinished(5000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &name : kForbidden) {
        // The equals sign ties the match to a variable's name, so the bare word inside some value
        // does not count.
        QVERIFY2(!output.contains(name + u'='), qPrintable(name));
        // Removed again, because the setting above changed the whole test process.
        qunsetenv(name.toUtf8().constData());
    }
    QVERIFY(output.contains(u"PATH="_s + developmentSearchPath()));
}

QTEST_GUILESS_MAIN(TestDevelopmentEnvironment)
#include "tst_development_environment.moc"
