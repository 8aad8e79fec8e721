#include "core/app_clock.h"
#include "features/dev_agent/engine/development_proxy_environment.h"
#include "support/await_task.h"

#include <QTest>

using namespace Qt::StringLiterals;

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

const QString kSocksOnly = uR"(<dictionary> {
  HTTPEnable : 0
  HTTPSEnable : 0
  SOCKSEnable : 1
  SOCKSPort : 1080
  SOCKSProxy : socks.example
}
)"_s;

QString withHttp(const QString &host, const QString &port)
{
    return u"HTTPEnable : 1\nHTTPProxy : %1\nHTTPPort : %2\nHTTPSEnable : 1\n"
           "HTTPSProxy : %1\nHTTPSPort : %2\n"_s.arg(host, port);
}

} // namespace

class TestDevelopmentProxyEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compute_data();
    void compute();
    void withoutScutilOnlyTheEnvironment();
};

void TestDevelopmentProxyEnvironment::compute_data()
{
    using V = DevelopmentProxyVariables;
    QTest::addColumn<V>("environment");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<V>("expected");
    const QPair<QString, QString> path{u"PATH"_s, u"/bin"_s};

    QTest::newRow("all_proxy in any case wins")
        << V{path, {u"ALL_PROXY"_s, u"socks5://a:1"_s}, {u"no_proxy"_s, u"x"_s}} << kAllOn
        << V{{u"ALL_PROXY"_s, u"socks5://a:1"_s}, {u"no_proxy"_s, u"x"_s}};
    QTest::newRow("blank all_proxy does not count")
        << V{{u"all_proxy"_s, u"  "_s}, {u"HTTPS_PROXY"_s, u"http://e:1"_s}} << kAllOn
        << V{{u"all_proxy"_s, u"  "_s},
             {u"HTTPS_PROXY"_s, u"http://e:1"_s},
             {u"http_proxy"_s, u"http://proxy.example:8080"_s},
             {u"HTTP_PROXY"_s, u"http://proxy.example:8080"_s},
             {u"no_proxy"_s, u"localhost,127.0.0.1,::1,.local,169.254/16"_s},
             {u"NO_PROXY"_s, u"localhost,127.0.0.1,::1,.local,169.254/16"_s}};
    QTest::newRow("both set: nothing added")
        << V{{u"http_proxy"_s, u"a"_s}, {u"https_proxy"_s, u"b"_s}} << kAllOn
        << V{{u"http_proxy"_s, u"a"_s}, {u"https_proxy"_s, u"b"_s}};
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
    for (const QString &port : {u"0"_s, u"65536"_s, u"eighty"_s})
        QTest::newRow(qPrintable(u"port "_s + port)) << V{} << withHttp(u"h"_s, port) << V{};
    QTest::newRow("default port left out, IPv6 in brackets, no https without socks")
        << V{} << u"HTTPEnable : 1\nHTTPProxy : FE80::1\nHTTPPort : 80\n"_s
        << V{{u"http_proxy"_s, u"http://[fe80::1]"_s}, {u"HTTP_PROXY"_s, u"http://[fe80::1]"_s}};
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
    QTest::newRow("no settings") << V{path, {u"https_proxy"_s, u"x"_s}} << QString()
                                 << V{{u"https_proxy"_s, u"x"_s}};
}

void TestDevelopmentProxyEnvironment::compute()
{
    QFETCH(DevelopmentProxyVariables, environment);
    QFETCH(QString, settings);
    QFETCH(DevelopmentProxyVariables, expected);
    QCOMPARE(developmentProxyEnvironment(environment, settings), expected);
}

void TestDevelopmentProxyEnvironment::withoutScutilOnlyTheEnvironment()
{
    // There is no /usr/sbin/scutil here: its start fails, which means no system settings.
    qputenv("https_proxy", "http://own.example:3128");
    qputenv("HTTP_PROXY", "");
    const DevelopmentProxyVariables result =
        awaitTask(resolveDevelopmentProxyEnvironment(AppClock::system()), 5000);
    QVERIFY(
        result.contains(QPair<QString, QString>(u"https_proxy"_s, u"http://own.example:3128"_s)));
    QVERIFY(result.contains(QPair<QString, QString>(u"HTTP_PROXY"_s, QString())));
    for (const auto &entry : result)
        QVERIFY2(entry.first.toLower().endsWith(u"_proxy"_s), qPrintable(entry.first));
    qunsetenv("https_proxy");
    qunsetenv("HTTP_PROXY");
}

QTEST_GUILESS_MAIN(TestDevelopmentProxyEnvironment)
#include "tst_development_proxy_environment.moc"
