#pragma once

#include "core/app_clock.h"
#include "core/app_config.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class AppNavigator;
class CaptchaWebView;

// Obtains a captcha token by showing the service's challenge page over the whole window.
// Copies share nothing but the navigator; a copy fits CaptchaTokenProvider as it is.
class WebViewCaptchaTokenProvider
{
public:
    static constexpr std::chrono::seconds kDefaultTimeout{120};

    // Makes the web view of one challenge, for the callback URL it must recognise.
    using WebViewFactory = std::function<CaptchaWebView *(const QUrl &callbackUri)>;

    // An empty factory makes the Qt WebEngine view. The time-out runs on clock, which outlives
    // every copy.
    WebViewCaptchaTokenProvider(AppConfig config,
                                AppNavigator *rootNavigator,
                                std::chrono::milliseconds timeout = kDefaultTimeout,
                                WebViewFactory webViewFactory = {},
                                AppClock &clock = AppClock::system());

    // The token, trimmed and never empty, or none: closed, timed out, an error or no token
    // on the callback, or no root navigator.
    QCoro::Task<std::optional<QString>> call() const;
    QCoro::Task<std::optional<QString>> operator()() const { return call(); }

    // "<scheme>://captcha-callback".
    static QUrl callbackUri(const AppConfig &config);
    // The API's origin with the path "/auth/native-captcha" and the callback as "return_to".
    static QUrl challengeUri(const AppConfig &config);

private:
    AppConfig m_config;
    QPointer<AppNavigator> m_rootNavigator;
    std::chrono::milliseconds m_timeout;
    WebViewFactory m_webViewFactory;
    AppClock *m_clock;
};
