/*
 * Loads small local pages in WebEngineCaptchaView whose script redirects at once to an address on
 * the app's return scheme. Each test installs a decision that records every address it is asked
 * about, then waits for the engine, which answers asynchronously. One test refuses the scheme and
 * expects no load error; the other lets it through and expects one.
 */
#include "core/app_config.h"
#include "features/auth/captcha/captcha_callback_result.h"
#include "features/auth/captcha/web_engine_captcha_view.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the real engine: the callback must reach the decision unchanged and never load.
class TstWebEngineCaptchaView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbackReachesTheDecisionUnchanged();
    void anythingElseOnTheSchemeFailsToLoad();

private:
    QUrl pageNavigatingTo(const QString &target);

    QTemporaryDir m_dir;
    int m_pages = 0;
};

// Each call writes a new numbered file, page-1.html and then page-2.html, so no earlier page is
// overwritten. The target goes unescaped into a single-quoted script string and so must hold no
// quote. An empty URL comes back when the file cannot be opened.
QUrl TstWebEngineCaptchaView::pageNavigatingTo(const QString &target)
{
    const QString path = m_dir.filePath(u"page-%1.html"_s.arg(++m_pages));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<html><body><script>location.href = '" + target.toUtf8() +
               "';</script></body></html>");
    return QUrl::fromLocalFile(path);
}

void TstWebEngineCaptchaView::callbackReachesTheDecisionUnchanged()
{
    const QString scheme = AppConfig::fromEnvironment().stripeReturnScheme;
    WebEngineCaptchaView view(scheme);
    QList<QUrl> asked;
    view.setNavigationDecision([&](const QUrl &url) {
        asked.append(url);
        return url.scheme() != scheme;
    });
    QSignalSpy errors(&view, &CaptchaWebView::resourceError);
    view.resize(400, 300);
    view.show();
    const QUrl page = pageNavigatingTo(scheme + u"://captcha-callback?token=%20abc%20"_s);
    view.load(page);
    // Two questions are due: one for the file page itself, then one for the redirect.
    QTRY_VERIFY_WITH_TIMEOUT(asked.size() >= 2, 30000);
    QCOMPARE(asked.first(), page);
    const QUrl callback = asked.at(1);
    QUrl expected;
    expected.setScheme(scheme);
    expected.setHost(u"captcha-callback"_s);
    // The expected address has no path, so this matches only if the engine added no slash after
    // the host.
    const std::optional<CaptchaCallbackResult> result = parseCaptchaCallback(callback, expected);
    QVERIFY2(result, qPrintable(callback.toString()));
    QCOMPARE(result->token, std::optional<QString>(u"abc"_s));
    // Refused, so nothing was requested on the scheme.
    QTest::qWait(200);
    QCOMPARE(errors.size(), 0);
}

void TstWebEngineCaptchaView::anythingElseOnTheSchemeFailsToLoad()
{
    const QString scheme = AppConfig::fromEnvironment().stripeReturnScheme;
    WebEngineCaptchaView view(scheme);
    QList<QUrl> asked;
    view.setNavigationDecision([&](const QUrl &url) {
        asked.append(url);
        return true;
    });
    QSignalSpy errors(&view, &CaptchaWebView::resourceError);
    QSignalSpy starts(&view, &CaptchaWebView::pageStarted);
    view.resize(400, 300);
    view.show();
    view.load(pageNavigatingTo(scheme + u"://captcha-callback/?token=abc"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
    QVERIFY(asked.size() >= 2);
    // The slash makes the path "/" instead of empty, which is what sets this address apart from
    // the callback.
    QCOMPARE(asked.at(1).path(), u"/"_s);
    QVERIFY(!starts.isEmpty());
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TstWebEngineCaptchaView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_engine_captcha_view.moc"
