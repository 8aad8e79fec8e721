/*
 * Follows a captcha request from the challenge address to the token its caller awaits, with a fake
 * web view instead of an engine and a manual clock instead of real time. init() builds a window
 * whose navigator holds a home route; calling a provider pushes the captcha page on top, and the
 * factory notes the view in m_view. Tests then play navigations, signals, clicks and clock steps
 * on that page and await the task. The call has to come first, because the page and its view exist
 * only after it.
 */
#include "fake_captcha_web_view.h"

#include "core/app_config.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/auth/captcha/captcha_callback_result.h"
#include "features/auth/captcha/captcha_web_view_page.h"
#include "features/auth/captcha/webview_captcha_token_provider.h"
#include "features/auth/captcha_token_provider.h"
#include "platform/navigation/app_navigator.h"
#include "support/await_task.h"
#include "support/manual_clock.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using OptionalText = std::optional<QString>;

namespace {

// Starts from the environment's configuration and overrides the two values the expected addresses
// are built from, so the comparisons do not depend on where the tests run.
AppConfig configWith(const QString &apiBaseUrl, const QString &scheme = u"kestrin-test"_s)
{
    AppConfig config = AppConfig::fromEnvironment();
    config.apiBaseUrl = QUrl(apiBaseUrl);
    config.stripeReturnScheme = scheme;
    return config;
}

} // namespace

class TstWebViewCaptchaTokenProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void challengeUri_data();
    void challengeUri();
    void callbackUri();
    void parseCallback_data();
    void parseCallback();

    void tokenDeliveredTrimmedAndNavigationBlocked();
    void callbackWithoutTokenGivesNone();
    void otherNavigationsAreAllowed_data();
    void otherNavigationsAreAllowed();
    void closeGivesNone();
    void navigatorPopGivesNone();
    void timeOutGivesNone();
    void retryDoesNotRestartTheTimeOut();
    void loadErrorCoverUntilNextPageStart();
    void progressBarWhileLoading();
    void firstResultWins();
    void noNavigatorGivesNoneAtOnce();
    void fitsTheProviderCallback();

private:
    // The timeout runs on m_clock, so the default of 120 s passes only if a test advances the
    // clock that far.
    WebViewCaptchaTokenProvider provider(std::chrono::milliseconds timeout = 120s);
    CaptchaWebViewPage *shownPage() const;

    std::unique_ptr<AppStringsScope> m_window;
    // Guarded, because destroying m_window destroys the navigator too; it then reads as null.
    QPointer<AppNavigator> m_navigator;
    // Shared by all the tests, as init() does not replace it. Tests count in steps from the moment
    // of their call, not in absolute times, and a check for zero pending timers also needs earlier
    // pages to have dropped theirs.
    ManualClock m_clock;
    // The view the factory made last, guarded so that it turns null when the view is destroyed.
    QPointer<FakeCaptchaWebView> m_view;
    QList<QUrl> m_factoryCallbacks;
};

// The home route makes depth 1 the resting state: a captcha page raises the depth to 2, and
// finding 1 again shows that the page has left.
void TstWebViewCaptchaTokenProvider::init()
{
    m_window = std::make_unique<AppStringsScope>(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    m_window->setChild(theme);
    m_navigator = new AppNavigator;
    theme->setChild(m_navigator);
    m_navigator->push(AppRoute::page(new QWidget, u"home"_s));
    m_window->resize(800, 600);
    // The window has to be shown, since isVisible() on a child widget is false while its window is
    // hidden.
    m_window->show();
    // One test object serves every test function, so entries from the previous test would still be
    // here.
    m_factoryCallbacks.clear();
}

void TstWebViewCaptchaTokenProvider::cleanup()
{
    // Destroys the window with its widget tree. The pointer may already be null, when a test
    // dropped the window itself, and resetting it again does nothing.
    m_window.reset();
}

WebViewCaptchaTokenProvider
TstWebViewCaptchaTokenProvider::provider(std::chrono::milliseconds timeout)
{
    // The factory lambda refers to this test object, so a provider made here, and any copy of it,
    // must not be called after the object is gone.
    return WebViewCaptchaTokenProvider(
        configWith(u"https://api.example.test"_s),
        m_navigator,
        timeout,
        [this](const QUrl &callback) -> CaptchaWebView * {
            m_factoryCallbacks.append(callback);
            auto *view = new FakeCaptchaWebView;
            m_view = view;
            return view;
        },
        m_clock);
}

CaptchaWebViewPage *TstWebViewCaptchaTokenProvider::shownPage() const
{
    const std::optional<AppRoute> top = m_navigator->currentRoute();
    // Gives null both when there is no route and when the top one is not a captcha page, such as
    // home, so a null result means that no challenge is showing.
    return top ? qobject_cast<CaptchaWebViewPage *>(top->widget.data()) : nullptr;
}

void TstWebViewCaptchaTokenProvider::challengeUri_data()
{
    QTest::addColumn<QString>("apiBaseUrl");
    QTest::addColumn<QString>("expected");
    const QString query = u"?return_to=kestrin-test%3A%2F%2Fcaptcha-callback"_s;
    QTest::newRow("origin") << u"https://api.example.test"_s
                            << u"https://api.example.test/auth/native-captcha"_s + query;
    QTest::newRow("a path of its own is dropped")
        << u"https://api.example.test/v1/base/"_s
        << u"https://api.example.test/auth/native-captcha"_s + query;
    QTest::newRow("port kept, query and fragment dropped")
        << u"http://127.0.0.1:8787/api?x=1#top"_s
        << u"http://127.0.0.1:8787/auth/native-captcha"_s + query;
}

void TstWebViewCaptchaTokenProvider::challengeUri()
{
    QFETCH(QString, apiBaseUrl);
    QFETCH(QString, expected);
    const QUrl challenge = WebViewCaptchaTokenProvider::challengeUri(configWith(apiBaseUrl));
    // Compared in fully encoded form, so that the escapes inside return_to are checked as well.
    QCOMPARE(challenge.toString(QUrl::FullyEncoded), expected);
    QCOMPARE(challenge.path(), u"/auth/native-captcha"_s);
}

void TstWebViewCaptchaTokenProvider::callbackUri()
{
    const QUrl callback =
        WebViewCaptchaTokenProvider::callbackUri(configWith(u"https://api.example.test"_s));
    QCOMPARE(callback.toString(QUrl::FullyEncoded), u"kestrin-test://captcha-callback"_s);
    // An empty path is part of the contract: with a slash after the host, an address no longer
    // counts as the callback.
    QVERIFY(callback.path().isEmpty());
}

// Two outcomes are kept apart. A callback without a usable token is recognised and carries none;
// an unrelated address is not recognised at all.
void TstWebViewCaptchaTokenProvider::parseCallback_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<OptionalText>("token");
    const OptionalText none;

    QTest::newRow("token trimmed")
        << u"kestrin-test://captcha-callback?token=%20abc%09"_s << true << OptionalText(u"abc"_s);
    // A plus sign means a blank and %2B a real plus, so "+a%2Bb+" reads as " a+b " and is trimmed
    // to "a+b". Turning plus signs into blanks after decoding the escapes would lose the inner
    // one.
    QTest::newRow("plus is a blank")
        << u"kestrin-test://captcha-callback?token=+a%2Bb+"_s << true << OptionalText(u"a+b"_s);
    QTest::newRow("empty token") << u"kestrin-test://captcha-callback?token="_s << true << none;
    QTest::newRow("blank token") << u"kestrin-test://captcha-callback?token=%20%20"_s << true
                                 << none;
    QTest::newRow("no query") << u"kestrin-test://captcha-callback"_s << true << none;
    QTest::newRow("error wins over a token")
        << u"kestrin-test://captcha-callback?token=abc&error=expired"_s << true << none;
    // An error counts only if something is left after trimming; %20 leaves nothing, so the token
    // stands.
    QTest::newRow("blank error is no error")
        << u"kestrin-test://captcha-callback?error=%20&token=abc"_s << true
        << OptionalText(u"abc"_s);
    // Scheme and host are case-insensitive in a URL, and QUrl lowers both while parsing.
    QTest::newRow("letter case of scheme and host")
        << u"KESTRIN-TEST://Captcha-Callback?token=abc"_s << true << OptionalText(u"abc"_s);
    QTest::newRow("slash path is not the callback")
        << u"kestrin-test://captcha-callback/?token=abc"_s << false << none;
    QTest::newRow("another path") << u"kestrin-test://captcha-callback/done?token=abc"_s << false
                                  << none;
    QTest::newRow("another host") << u"kestrin-test://login-callback?token=abc"_s << false << none;
    QTest::newRow("another scheme") << u"https://captcha-callback?token=abc"_s << false << none;
    QTest::newRow("the challenge's own resources")
        << u"https://api.example.test/auth/native-captcha/app.js"_s << false << none;
}

void TstWebViewCaptchaTokenProvider::parseCallback()
{
    QFETCH(QString, url);
    QFETCH(bool, recognised);
    QFETCH(OptionalText, token);
    const QUrl callback =
        WebViewCaptchaTokenProvider::callbackUri(configWith(u"https://api.example.test"_s));
    const std::optional<CaptchaCallbackResult> result = parseCaptchaCallback(QUrl(url), callback);
    QCOMPARE(result.has_value(), recognised);
    // The token column means something only for recognised addresses; in the other rows it is just
    // a filler.
    if (result)
        QCOMPARE(result->token, token);
}

void TstWebViewCaptchaTokenProvider::tokenDeliveredTrimmedAndNavigationBlocked()
{
    // The provider is a temporary that is destroyed at the end of this statement, while the task
    // is still waiting, so the running call must not depend on it. The call also runs up to its
    // first wait at once, which is why the page can be looked up on the next line.
    QCoro::Task<OptionalText> task = provider().call();
    CaptchaWebViewPage *page = shownPage();
    QVERIFY(page);
    QVERIFY(m_view);
    QCOMPARE(m_factoryCallbacks, QList<QUrl>{QUrl(u"kestrin-test://captcha-callback"_s)});
    QCOMPARE(m_view->loads,
             QList<QUrl>{WebViewCaptchaTokenProvider::challengeUri(
                 configWith(u"https://api.example.test"_s))});

    // False means the page stopped the navigation. The same step hands over the token, with the
    // blanks of "%20tok-1%20" trimmed off.
    QVERIFY(!m_view->navigate(QUrl(u"kestrin-test://captcha-callback?token=%20tok-1%20"_s)));
    QCOMPARE(awaitTask(std::move(task)), OptionalText(u"tok-1"_s));
    QCOMPARE(m_navigator->depth(), 1);
}

void TstWebViewCaptchaTokenProvider::callbackWithoutTokenGivesNone()
{
    QCoro::Task<OptionalText> task = provider().call();
    QVERIFY(m_view);
    // Both parameters are present, and the error outweighs the token, so the awaited result is
    // empty although the address was the callback.
    QVERIFY(!m_view->navigate(QUrl(u"kestrin-test://captcha-callback?error=failed&token=x"_s)));
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
    QCOMPARE(m_navigator->depth(), 1);
}

// Near misses of the callback, an ordinary web address and text that QUrl cannot parse; none of
// them may end the challenge.
void TstWebViewCaptchaTokenProvider::otherNavigationsAreAllowed_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("slash after the host") << u"kestrin-test://captcha-callback/?token=abc"_s;
    QTest::newRow("another host") << u"kestrin-test://elsewhere?token=abc"_s;
    QTest::newRow("web address") << u"https://challenges.example.test/widget?k=1"_s;
    QTest::newRow("not a URL") << u"http://exa mple.test:xx"_s;
}

void TstWebViewCaptchaTokenProvider::otherNavigationsAreAllowed()
{
    QFETCH(QString, url);
    QCoro::Task<OptionalText> task = provider().call();
    QVERIFY(m_view);
    QVERIFY(m_view->navigate(QUrl(url)));
    // Lets queued work run first, so that a completion posted by mistake would show up in the
    // checks below.
    QCoreApplication::processEvents();
    QVERIFY(shownPage());
    QVERIFY(!shownPage()->isCompleted());
    // The page is still open, so it is closed by hand; without that the task would have no result
    // to wait for.
    shownPage()->findChild<QToolButton *>(u"captcha-close"_s)->click();
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
}

void TstWebViewCaptchaTokenProvider::closeGivesNone()
{
    QCoro::Task<OptionalText> task = provider().call();
    CaptchaWebViewPage *page = shownPage();
    QVERIFY(page);
    auto *close = page->findChild<QToolButton *>(u"captcha-close"_s);
    QVERIFY(close);
    QCOMPARE(close->accessibleName(), u"Close"_s);
    QCOMPARE(page->appBar()->title(), u"Security check"_s);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
    QCOMPARE(m_navigator->depth(), 1);
    // Closing must also drop the timeout, or it would stay pending for a page that has already
    // answered.
    QCOMPARE(m_clock.pendingTimers(), 0);
}

void TstWebViewCaptchaTokenProvider::navigatorPopGivesNone()
{
    QCoro::Task<OptionalText> task = provider().call();
    QVERIFY(shownPage());
    // Takes the route away from outside, without using the page's own close button; the waiting
    // caller must still get an answer.
    QVERIFY(m_navigator->pop());
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
    // The page went with its route, and its timer with it.
    QTRY_COMPARE(m_clock.pendingTimers(), 0);
}

void TstWebViewCaptchaTokenProvider::timeOutGivesNone()
{
    QCoro::Task<OptionalText> task = provider(1000ms).call();
    QVERIFY(shownPage());
    // One millisecond short of the limit the page must still be there; the next step reaches
    // exactly 1000 ms and ends it.
    m_clock.advance(999ms);
    QVERIFY(shownPage());
    m_clock.advance(1ms);
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
    QCOMPARE(m_navigator->depth(), 1);
}

void TstWebViewCaptchaTokenProvider::retryDoesNotRestartTheTimeOut()
{
    QCoro::Task<OptionalText> task = provider(1000ms).call();
    CaptchaWebViewPage *page = shownPage();
    QVERIFY(page);
    // The timeout counts from the opening of the page: 600 ms here and 400 ms after the retry make
    // 1000. Had the retry restarted it, it would be due only at 1600 ms and the last wait would
    // not end.
    m_clock.advance(600ms);
    Q_EMIT m_view->progressChanged(40);
    Q_EMIT m_view->resourceError();
    QVERIFY(page->showsLoadError());
    auto *retry = page->findChild<QPushButton *>(u"captcha-retry"_s);
    QVERIFY(retry && retry->isVisible());
    QCOMPARE(retry->text(), u"Retry"_s);
    QTest::mouseClick(retry, Qt::LeftButton);
    // One load came from opening the page and one from the retry, both for the same challenge
    // address.
    QCOMPARE(m_view->loads.size(), 2);
    QCOMPARE(m_view->loads.last(), m_view->loads.first());
    QVERIFY(!page->showsLoadError());
    // The retry puts progress back from the 40 reported above to 0.
    QCOMPARE(page->progress(), 0);
    m_clock.advance(400ms);
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
}

void TstWebViewCaptchaTokenProvider::loadErrorCoverUntilNextPageStart()
{
    QCoro::Task<OptionalText> task = provider().call();
    CaptchaWebViewPage *page = shownPage();
    QVERIFY(page);
    auto *cover = page->findChild<QWidget *>(u"captcha-load-error"_s);
    QVERIFY(cover && !cover->isVisible());
    Q_EMIT m_view->resourceError();
    QVERIFY(cover->isVisible());
    QVERIFY(cover->findChild<QLabel *>()->text() == u"Could not load verification."_s);
    // Only a new page start or a retry lifts it; errors alone never end the page.
    m_clock.advance(60s);
    // The 60 s that passed are half of the default timeout, so the page is still open and the
    // cover is not hidden by its end.
    QVERIFY(cover->isVisible());
    QVERIFY(!page->isCompleted());
    Q_EMIT m_view->pageStarted();
    QVERIFY(!cover->isVisible());
    QVERIFY(m_view->navigate(QUrl(u"https://api.example.test/auth/native-captcha"_s)));
    // A failed load must not spoil the attempt: once a page has started again, its callback still
    // delivers the token.
    QVERIFY(!m_view->navigate(QUrl(u"kestrin-test://captcha-callback?token=t"_s)));
    QCOMPARE(awaitTask(std::move(task)), OptionalText(u"t"_s));
}

// The bar is hidden before the first report, visible at 1 and 99, and hidden again at 100. Both
// ends of the range are tried because that is where it switches.
void TstWebViewCaptchaTokenProvider::progressBarWhileLoading()
{
    QCoro::Task<OptionalText> task = provider().call();
    CaptchaWebViewPage *page = shownPage();
    QVERIFY(page);
    auto *bar = page->findChild<QProgressBar *>(u"captcha-progress"_s);
    QVERIFY(bar && !bar->isVisible());
    Q_EMIT m_view->progressChanged(1);
    QVERIFY(bar->isVisible());
    Q_EMIT m_view->progressChanged(99);
    QVERIFY(bar->isVisible());
    Q_EMIT m_view->progressChanged(100);
    QVERIFY(!bar->isVisible());
    QCOMPARE(page->progress(), 100);
    // Loading to 100 does not complete the challenge, so popping the route is what gives the task
    // its empty result.
    m_navigator->pop();
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
}

void TstWebViewCaptchaTokenProvider::firstResultWins()
{
    // On its own, so the page stays after its result and every source can fire.
    auto *view = new FakeCaptchaWebView;
    const QUrl callback(u"kestrin-test://captcha-callback"_s);
    // The page is built directly, without a provider or navigator, and lives on the stack until
    // the test returns.
    CaptchaWebViewPage page(
        QUrl(u"https://api.example.test/auth/native-captcha"_s), callback, 500ms, view, m_clock);
    QSignalSpy completed(&page, &CaptchaWebViewPage::completed);
    QVERIFY(!view->navigate(QUrl(u"kestrin-test://captcha-callback?token=first"_s)));
    page.findChild<QToolButton *>(u"captcha-close"_s)->click();
    QVERIFY(!view->navigate(QUrl(u"kestrin-test://captcha-callback?token=second"_s)));
    Q_EMIT view->resourceError();
    // Goes past the 500 ms limit, so the timeout has its chance too, after the close button, a
    // second callback and a load error.
    m_clock.advance(600ms);
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.first().first().value<OptionalText>(), OptionalText(u"first"_s));
    QVERIFY(!page.showsLoadError());
}

void TstWebViewCaptchaTokenProvider::noNavigatorGivesNoneAtOnce()
{
    WebViewCaptchaTokenProvider lonely(
        configWith(u"https://api.example.test"_s),
        nullptr,
        120s,
        [this](const QUrl &callback) -> CaptchaWebView * {
            // Recording the callback shows whether the factory ran at all; the list must stay
            // empty, as no view may be made without a navigator.
            m_factoryCallbacks.append(callback);
            return new FakeCaptchaWebView;
        },
        m_clock);
    QCoro::Task<OptionalText> task = lonely.call();
    // The task is finished as soon as the call returns, before any event loop has run.
    QVERIFY(task.isReady());
    QCOMPARE(awaitTask(std::move(task)), OptionalText());
    QVERIFY(m_factoryCallbacks.isEmpty());

    // A navigator that went away counts as none as well.
    WebViewCaptchaTokenProvider later = provider();
    // Takes the navigator down with the window after the provider was given it, so the provider
    // has to notice this at the time of the call.
    m_window.reset();
    QCOMPARE(awaitTask(later.call()), OptionalText());
    QVERIFY(m_factoryCallbacks.isEmpty());
}

void TstWebViewCaptchaTokenProvider::fitsTheProviderCallback()
{
    // The pages keep only the callback; the provider it came from may be gone.
    CaptchaTokenProvider callback;
    {
        const WebViewCaptchaTokenProvider source = provider();
        // The source is const, so this has to copy it; the copy must hold all that a later call
        // needs once the block has ended.
        callback = source;
    }
    QCoro::Task<OptionalText> task = callback();
    QVERIFY(m_view);
    QVERIFY(!m_view->navigate(QUrl(u"kestrin-test://captcha-callback?token=ok"_s)));
    QCOMPARE(awaitTask(std::move(task)), OptionalText(u"ok"_s));
}

QTEST_MAIN(TstWebViewCaptchaTokenProvider)
#include "tst_webview_captcha_token_provider.moc"
