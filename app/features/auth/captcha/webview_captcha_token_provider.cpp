/*
 * Turns one captcha challenge into an awaitable token. call() builds both URLs, makes a web view,
 * wraps it in a page and pushes that on the root navigator, then suspends until the route yields
 * its result. Whatever is not a string with visible characters becomes nullopt.
 */
#include "features/auth/captcha/webview_captcha_token_provider.h"

#include "features/auth/captcha/captcha_web_view_page.h"
#include "features/auth/captcha/web_engine_captcha_view_loader.h"

#include "platform/navigation/app_navigator.h"

WebViewCaptchaTokenProvider::WebViewCaptchaTokenProvider(AppConfig config,
                                                         AppNavigator *rootNavigator,
                                                         std::chrono::milliseconds timeout,
                                                         WebViewFactory webViewFactory,
                                                         AppClock &clock)
    : m_config(std::move(config))
    , m_rootNavigator(rootNavigator)
    , m_timeout(timeout)
    , m_webViewFactory(std::move(webViewFactory))
    , m_clock(&clock)
{}

QCoro::Task<std::optional<QString>> WebViewCaptchaTokenProvider::call() const
{
    // Everything is taken before the first suspension: the provider may be a temporary.
    const QPointer<AppNavigator> navigator = m_rootNavigator;
    if (!navigator)
        co_return std::nullopt;
    const QUrl callback = callbackUri(m_config);
    const QUrl challenge = challengeUri(m_config);
    // A custom factory gets the whole callback URL, the default view just its scheme.
    CaptchaWebView *view = m_webViewFactory ? m_webViewFactory(callback)
                                            : createWebEngineCaptchaView(callback.scheme());
    auto *page = new CaptchaWebViewPage(challenge, callback, m_timeout, view, *m_clock);
    AppRoute route = AppRoute::page(page, QStringLiteral("captcha"));
    QCoro::Task<AppNavigator::Result> shown = navigator->push(std::move(route));
    const AppNavigator::Result result = co_await std::move(shown);
    // A route popped without a value and a value that is no string both mean no token.
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    // Trimmed before the test for emptiness, so a token of blanks counts as none.
    const QString token = result->toString().trimmed();
    if (token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

QUrl WebViewCaptchaTokenProvider::callbackUri(const AppConfig &config)
{
    QUrl url;
    url.setScheme(config.stripeReturnScheme);
    url.setHost(QStringLiteral("captcha-callback"));
    return url;
}

QUrl WebViewCaptchaTokenProvider::challengeUri(const AppConfig &config)
{
    QUrl url;
    url.setScheme(config.apiBaseUrl.scheme());
    url.setHost(config.apiBaseUrl.host());
    // port() is -1 for a base URL without a port, and setPort(-1) leaves it out here too.
    url.setPort(config.apiBaseUrl.port());
    url.setPath(QStringLiteral("/auth/native-captcha"));
    const QByteArray returnTo =
        QUrl::toPercentEncoding(callbackUri(config).toString(QUrl::FullyEncoded));
    url.setQuery(QStringLiteral("return_to=") + QString::fromLatin1(returnTo), QUrl::StrictMode);
    return url;
}
