/*
 * Checks which links openExternalLink() passes on to the desktop and what it returns. A test
 * opener takes the desktop's place and records its calls, so no browser starts. A link has to pass
 * the check of its address before the opener is asked, and the opener's answer then becomes the
 * result.
 */
#include "platform/external_link.h"

#include <QList>
#include <QTest>

using namespace Qt::StringLiterals;

class TestExternalLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The openers installed below capture locals of their test by reference, so they must be
    // removed before another test runs.
    void cleanup() { setExternalLinkOpenerForTesting({}); }
    void onlyWebAddressesReachTheDesktop_data();
    void onlyWebAddressesReachTheDesktop();
    void reportsWhetherTheDesktopAccepted_data();
    void reportsWhetherTheDesktopAccepted();
};

void TestExternalLink::onlyWebAddressesReachTheDesktop_data()
{
    QTest::addColumn<QString>("url");
    // Empty when the link never reaches the desktop.
    QTest::addColumn<QUrl>("handed");

    QTest::newRow("https") << u"https://example.com/privacy"_s
                           << QUrl(u"https://example.com/privacy"_s);
    // QUrl turns the scheme into lower case, so the check can't depend on how it was typed.
    QTest::newRow("http, upper-case scheme")
        << u"HTTP://example.com"_s << QUrl(u"http://example.com"_s);
    QTest::newRow("surrounding spaces")
        << u"  https://example.com/a?b=c  "_s << QUrl(u"https://example.com/a?b=c"_s);
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << QUrl();
    QTest::newRow("file") << u"file:///etc/passwd"_s << QUrl();
    QTest::newRow("mailto") << u"mailto:a@example.com"_s << QUrl();
    QTest::newRow("custom scheme") << u"vantle://login-callback"_s << QUrl();
    QTest::newRow("relative") << u"/privacy"_s << QUrl();
    // The scheme alone is not enough: an https address without a host is refused too.
    QTest::newRow("no host") << u"https:///privacy"_s << QUrl();
    QTest::newRow("not a URL") << u"https://exa mple.com"_s << QUrl();
    QTest::newRow("empty") << QString() << QUrl();
}

void TestExternalLink::onlyWebAddressesReachTheDesktop()
{
    QFETCH(QString, url);
    QFETCH(QUrl, handed);
    QList<QUrl> opened;
    // This opener accepts everything, so a false result can come only from the check of the
    // address.
    setExternalLinkOpenerForTesting([&opened](const QUrl &address) {
        opened.append(address);
        return true;
    });

    QCOMPARE(openExternalLink(url), !handed.isEmpty());
    // Comparing the whole list also catches a link that is handed over twice.
    QCOMPARE(opened, handed.isEmpty() ? QList<QUrl>() : QList<QUrl>{handed});
}

void TestExternalLink::reportsWhetherTheDesktopAccepted_data()
{
    QTest::addColumn<bool>("accepts");

    QTest::newRow("accepted") << true;
    QTest::newRow("refused") << false;
}

void TestExternalLink::reportsWhetherTheDesktopAccepted()
{
    QFETCH(bool, accepts);
    int asked = 0;
    setExternalLinkOpenerForTesting([&asked, accepts](const QUrl &) {
        ++asked;
        return accepts;
    });

    QCOMPARE(openExternalLink(u"https://example.com"_s), accepts);
    // A refusal is passed on as it is, without a second attempt.
    QCOMPARE(asked, 1);
}

// The opener is replaced in each test, so a plain core application without a GUI will do.
QTEST_GUILESS_MAIN(TestExternalLink)
#include "tst_external_link.moc"
