/*
 * Checks how proxy variables for a development agent are built from the process environment and
 * the system's proxy settings. The compute rows feed settings text straight to
 * developmentProxyEnvironment, and the portalAnswer rows first turn a portal reply into such
 * settings with settingsFromPortal. The resolve rows run the whole asynchronous lookup over D-Bus,
 * against a fake portal on a private session bus. initTestCase has to start that bus and export
 * its address before anything touches the session bus; where no dbus-daemon is found, resolve is
 * skipped and the other tests still run.
 */
#include "features/dev_agent/engine/development_proxy_environment.h"
#include "features/dev_agent/engine/development_system_proxy.h"
#include "support/await_task.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets QTest keep the type in its data tables; addColumn and QFETCH need it to be a known
// metatype.
Q_DECLARE_METATYPE(DevelopmentProxyVariables)

namespace {

// What scutil prints on a machine with an HTTP, an HTTPS and a SOCKS proxy.
const QString kAllOn = uR"(<dictionary> {
  ExceptionsList : <array> {
    0 : *.local
    1 : 169.254/16
    2 : *.local
  }
  ExcludeSimpleHostnames : 1
  HTTPEnable : 1
  HTTPPort : 8080
  HTTPProxy : Proxy.Example
  HTTPSEnable : 1
  HTTPSPort : 8443
  HTTPSProxy : secure.example
  SOCKSEnable : 1
  SOCKSPort : 1080
  SOCKSProxy : socks.example
}
)"_s;

// HTTP and HTTPS are switched off explicitly, so SOCKS is the one proxy left to fall back on.
const QString kSocksOnly = uR"(<dictionary> {
  HTTPEnable : 0
  HTTPSEnable : 0
  SOCKSEnable : 1
  SOCKSPort : 1080
  SOCKSProxy : socks.example
}
)"_s;

// Gives HTTP and HTTPS the same host and port, as bare lines without the dictionary braces. The
// port is a string so that rows can pass values that are no valid port.
QString withHttp(const QString &host, const QString &port)
{
    return u"HTTPEnable : 1\nHTTPProxy : %1\nHTTPPort : %2\nHTTPSEnable : 1\n"
           "HTTPSProxy : %1\nHTTPSPort : %2\n"_s.arg(host, port);
}

// Registered and released by each resolve row that wants a portal, while the object behind it
// stays exported throughout.
const QString kPortalService = u"org.freedesktop.portal.Desktop"_s;

// Makes a comparison independent of order; a name listed twice would keep its last value.
QMap<QString, QString> asMap(const DevelopmentProxyVariables &variables)
{
    QMap<QString, QString> map;
    for (const auto &[name, value] : variables)
        map.insert(name, value);
    return map;
}

} // namespace

// The desktop portal's proxy resolver: answers every lookup with answer, or never when silent.
class FakeProxyResolver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ProxyResolver")

public:
    QStringList answer;
    bool silent = false;
    // Filled even when silent, so a test can tell a lookup that got no answer from one that was
    // never made.
    QStringList asked;

public Q_SLOTS:
    QStringList Lookup(const QString &uri)
    {
        asked.append(uri);
        // A delayed reply makes Qt drop the return value below. Nothing sends a reply later, so
        // the caller waits until its own timeout.
        if (silent)
            setDelayedReply(true);
        return answer;
    }
};

class TestDevelopmentProxyEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void compute_data();
    void compute();
    void portalAnswer_data();
    void portalAnswer();
    void resolve_data();
    void resolve();

private:
    // A session bus of the test's own, so that no desktop's portal answers.
    QProcess m_bus;
    // Null when no dbus-daemon was found, which resolve takes as its sign to skip.
    std::unique_ptr<FakeProxyResolver> m_portal;
};

void TestDevelopmentProxyEnvironment::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    // Returning here leaves m_portal null without failing the run.
    if (daemon.isEmpty())
        return;
    // With --nofork the daemon stays this QProcess's own child, so killing it in cleanupTestCase
    // really ends the bus. --print-address writes the address read below to standard output.
    m_bus.start(daemon, {u"--session"_s, u"--print-address"_s, u"--nofork"_s});
    QVERIFY(m_bus.waitForReadyRead(5000));
    const QByteArray address = m_bus.readLine().trimmed();
    // Before the first use of the session bus, which reads it once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // A named connection apart from the shared session bus; resolve gets it back by the name
    // "portal".
    QDBusConnection portalBus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), u"portal"_s);
    QVERIFY(portalBus.isConnected());
    m_portal = std::make_unique<FakeProxyResolver>();
    QVERIFY(portalBus.registerObject(
        u"/org/freedesktop/portal/desktop"_s, m_portal.get(), QDBusConnection::ExportAllSlots));
}

void TestDevelopmentProxyEnvironment::cleanupTestCase()
{
    m_portal.reset();
    QDBusConnection::disconnectFromBus(u"portal"_s);
    // Not running when no daemon was found. Waiting after the kill keeps QProcess from being
    // destroyed with a live child.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished();
    }
}

void TestDevelopmentProxyEnvironment::compute_data()
{
    using V = DevelopmentProxyVariables;
    QTest::addColumn<V>("environment");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<V>("expected");
    const QPair<QString, QString> path{u"PATH"_s, u"/bin"_s};

    // A non-blank ALL_PROXY keeps out all the proxies of kAllOn. PATH shows that unrelated
    // variables are dropped from the result.
    QTest::newRow("all_proxy in any case wins")
        << V{path, {u"ALL_PROXY"_s, u"socks5://a:1"_s}, {u"no_proxy"_s, u"x"_s}} << kAllOn
        << V{{u"ALL_PROXY"_s, u"socks5://a:1"_s}, {u"no_proxy"_s, u"x"_s}};
    // HTTPS_PROXY in one case is enough to block both spellings, so just http is added, with its
    // host in lower case. The exceptions follow the loopback names: *.local becomes .local and
    // appears once although listed twice.
    QTest::newRow("blank all_proxy does not count")
        << V{{u"all_proxy"_s, u"  "_s}, {u"HTTPS_PROXY"_s, u"http://e:1"_s}} << kAllOn
        << V{{u"all_proxy"_s, u"  "_s},
             {u"HTTPS_PROXY"_s, u"http://e:1"_s},
             {u"http_proxy"_s, u"http://proxy.example:8080"_s},
             {u"HTTP_PROXY"_s, u"http://proxy.example:8080"_s},
             {u"no_proxy"_s, u"localhost,127.0.0.1,::1,.local,169.254/16"_s},
             {u"NO_PROXY"_s, u"localhost,127.0.0.1,::1,.local,169.254/16"_s}};
    // With no proxy taken from the settings, their exceptions are not added either.
    QTest::newRow("both set: nothing added")
        << V{{u"http_proxy"_s, u"a"_s}, {u"https_proxy"_s, u"b"_s}} << kAllOn
        << V{{u"http_proxy"_s, u"a"_s}, {u"https_proxy"_s, u"b"_s}};
    // HTTP is off, so http falls back to SOCKS. The socks5h scheme leaves resolving host names to
    // the proxy.
    QTest::newRow("socks fallback as socks5h")
        << V{{u"HTTPS_PROXY"_s, u"http://e:1"_s}, {u"NO_PROXY"_s, QString()}} << kSocksOnly
        << V{{u"HTTPS_PROXY"_s, u"http://e:1"_s},
             {u"NO_PROXY"_s, QString()},
             {u"http_proxy"_s, u"socks5h://socks.example:1080"_s},
             {u"HTTP_PROXY"_s, u"socks5h://socks.example:1080"_s}};
    QTest::newRow("https system proxy is an http url, blank one replaced")
        << V{{u"HTTP_PROXY"_s, u" "_s}, {u"no_proxy"_s, u"x"_s}} << kAllOn
        << V{{u"HTTP_PROXY"_s, u"http://proxy.example:8080"_s},
             {u"no_proxy"_s, u"x"_s},
             {u"http_proxy"_s, u"http://proxy.example:8080"_s},
             {u"https_proxy"_s, u"http://secure.example:8443"_s},
             {u"HTTPS_PROXY"_s, u"http://secure.example:8443"_s}};
    // 0 and 65536 lie just outside the valid range 1 to 65535; an unusable port discards the proxy
    // altogether.
    for (const QString &port : {u"0"_s, u"65536"_s, u"eighty"_s})
        QTest::newRow(qPrintable(u"port "_s + port)) << V{} << withHttp(u"h"_s, port) << V{};
    QTest::newRow("default port left out, IPv6 in brackets, no https without socks")
        << V{} << u"HTTPEnable : 1\nHTTPProxy : FE80::1\nHTTPPort : 80\n"_s
        << V{{u"http_proxy"_s, u"http://[fe80::1]"_s}, {u"HTTP_PROXY"_s, u"http://[fe80::1]"_s}};
    // Without an exceptions list, no_proxy holds just the loopback names.
    QTest::newRow("simple hostnames only")
        << V{} << withHttp(u"h"_s, u"3128"_s) + u"ExcludeSimpleHostnames : 1\n"_s
        << V{{u"http_proxy"_s, u"http://h:3128"_s},
             {u"HTTP_PROXY"_s, u"http://h:3128"_s},
             {u"https_proxy"_s, u"http://h:3128"_s},
             {u"HTTPS_PROXY"_s, u"http://h:3128"_s},
             {u"no_proxy"_s, u"localhost,127.0.0.1,::1"_s},
             {u"NO_PROXY"_s, u"localhost,127.0.0.1,::1"_s}};
    QTest::newRow("empty host unusable")
        << V{} << u"HTTPEnable : 1\nHTTPProxy :\nHTTPPort : 80\n"_s << V{};
    // A variable set in one case is passed on as it is here; resolve is where both spellings are
    // expected.
    QTest::newRow("no settings") << V{path, {u"https_proxy"_s, u"x"_s}} << QString()
                                 << V{{u"https_proxy"_s, u"x"_s}};
}

void TestDevelopmentProxyEnvironment::compute()
{
    QFETCH(DevelopmentProxyVariables, environment);
    QFETCH(QString, settings);
    QFETCH(DevelopmentProxyVariables, expected);
    // Compares order as well: the environment's own variables come first, then the additions,
    // lower case before upper.
    QCOMPARE(developmentProxyEnvironment(environment, settings), expected);
}

void TestDevelopmentProxyEnvironment::portalAnswer_data()
{
    using V = DevelopmentProxyVariables;
    QTest::addColumn<V>("environment");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<V>("expected");
    const V both{{u"http_proxy"_s, u"http://proxy.corp:3128"_s},
                 {u"HTTP_PROXY"_s, u"http://proxy.corp:3128"_s},
                 {u"https_proxy"_s, u"http://proxy.corp:3128"_s},
                 {u"HTTPS_PROXY"_s, u"http://proxy.corp:3128"_s}};
    QTest::newRow("http proxy for both kinds")
        << V{} << QStringList{u"http://Proxy.Corp:3128"_s} << both;
    // A direct entry is passed over when a proxy follows it.
    QTest::newRow("direct first, then a proxy")
        << V{} << QStringList{u"direct://"_s, u"http://proxy.corp:3128"_s} << both;
    QTest::newRow("only direct") << V{} << QStringList{u"direct://"_s} << V{};
    // A SOCKS address without a port gets 1080, written out in the URL.
    QTest::newRow("socks as socks5h") << V{} << QStringList{u"socks5://s.corp"_s}
                                      << V{{u"http_proxy"_s, u"socks5h://s.corp:1080"_s},
                                           {u"HTTP_PROXY"_s, u"socks5h://s.corp:1080"_s},
                                           {u"https_proxy"_s, u"socks5h://s.corp:1080"_s},
                                           {u"HTTPS_PROXY"_s, u"socks5h://s.corp:1080"_s}};
    QTest::newRow("default port left out") << V{} << QStringList{u"http://p.corp"_s}
                                           << V{{u"http_proxy"_s, u"http://p.corp"_s},
                                                {u"HTTP_PROXY"_s, u"http://p.corp"_s},
                                                {u"https_proxy"_s, u"http://p.corp"_s},
                                                {u"HTTPS_PROXY"_s, u"http://p.corp"_s}};
    QTest::newRow("the environment's own wins")
        << V{{u"HTTPS_PROXY"_s, u"http://own:1"_s}} << QStringList{u"http://proxy.corp:3128"_s}
        << V{{u"HTTPS_PROXY"_s, u"http://own:1"_s},
             {u"http_proxy"_s, u"http://proxy.corp:3128"_s},
             {u"HTTP_PROXY"_s, u"http://proxy.corp:3128"_s}};
}

void TestDevelopmentProxyEnvironment::portalAnswer()
{
    QFETCH(DevelopmentProxyVariables, environment);
    QFETCH(QStringList, answer);
    QFETCH(DevelopmentProxyVariables, expected);
    QCOMPARE(developmentProxyEnvironment(environment,
                                         DevelopmentSystemProxy::settingsFromPortal(answer)),
             expected);
}

void TestDevelopmentProxyEnvironment::resolve_data()
{
    using V = DevelopmentProxyVariables;
    QTest::addColumn<QString>("portal");
    QTest::addColumn<V>("environment");
    QTest::addColumn<V>("expected");
    const V own{{u"https_proxy"_s, u"http://own:1"_s}, {u"NO_PROXY"_s, u".corp"_s}};
    // Unlike compute, the full lookup mirrors each of these variables into its other case.
    const V ownInBothCases{{u"https_proxy"_s, u"http://own:1"_s},
                           {u"HTTPS_PROXY"_s, u"http://own:1"_s},
                           {u"no_proxy"_s, u".corp"_s},
                           {u"NO_PROXY"_s, u".corp"_s}};
    QTest::newRow("portal answers")
        << u"answers"_s << own
        << ownInBothCases + V{{u"http_proxy"_s, u"http://proxy.corp:3128"_s},
                              {u"HTTP_PROXY"_s, u"http://proxy.corp:3128"_s}};
    QTest::newRow("no portal: the environment") << u"none"_s << own << ownInBothCases;
    QTest::newRow("silent portal: the environment") << u"silent"_s << own << ownInBothCases;
    // The blank HTTP_PROXY is kept but not mirrored, whereas ALL_PROXY is.
    QTest::newRow("all_proxy") << u"none"_s
                               << V{{u"ALL_PROXY"_s, u"socks5h://s:1"_s}, {u"HTTP_PROXY"_s, u" "_s}}
                               << V{{u"all_proxy"_s, u"socks5h://s:1"_s},
                                    {u"ALL_PROXY"_s, u"socks5h://s:1"_s},
                                    {u"HTTP_PROXY"_s, u" "_s}};
}

void TestDevelopmentProxyEnvironment::resolve()
{
    QFETCH(QString, portal);
    QFETCH(DevelopmentProxyVariables, environment);
    QFETCH(DevelopmentProxyVariables, expected);
    if (!m_portal)
        QSKIP("dbus-daemon is needed for a session bus of the test's own");
    QDBusConnection portalBus(u"portal"_s);
    // Owning the service name is what makes the portal exist for callers, so the "none" row leaves
    // it unclaimed.
    if (portal != u"none"_s)
        QVERIFY(portalBus.registerService(kPortalService));
    m_portal->answer = {u"http://proxy.corp:3128"_s};
    m_portal->silent = portal == u"silent"_s;
    m_portal->asked.clear();
    const QStringList names{u"http_proxy"_s, u"https_proxy"_s, u"all_proxy"_s, u"no_proxy"_s};
    // Clears both spellings of all four names, so that proxies set on the machine running the test
    // cannot leak into the result.
    for (const QString &name : names) {
        qunsetenv(name.toUtf8());
        qunsetenv(name.toUpper().toUtf8());
    }
    // The resolver is given just a URL, so the row's variables have to be in the real process
    // environment.
    for (const auto &[name, value] : environment)
        qputenv(name.toUtf8(), value.toUtf8());

    QElapsedTimer elapsed;
    elapsed.start();
    const DevelopmentProxyVariables result =
        awaitTask(resolveDevelopmentProxyEnvironment(QUrl(u"https://api.example.test"_s)), 5000);
    // Matters most for the silent row: the resolver must stop waiting well before D-Bus's usual
    // timeout of about 25 seconds.
    QVERIFY(elapsed.elapsed() < 3000);
    // Undone before the comparisons, because a failing QCOMPARE returns at once and would leave
    // variables and service name to the next row.
    for (const auto &[name, value] : environment)
        qunsetenv(name.toUtf8());
    portalBus.unregisterService(kPortalService);
    QCOMPARE(asMap(result), asMap(expected));
    // Expects exactly one lookup, carrying the URL unchanged, even when the portal stays silent.
    if (portal != u"none"_s)
        QCOMPARE(m_portal->asked, QStringList{u"https://api.example.test"_s});
}

// Provides an event loop, which D-Bus calls need, without requiring a display.
QTEST_GUILESS_MAIN(TestDevelopmentProxyEnvironment)
#include "tst_development_proxy_environment.moc"
