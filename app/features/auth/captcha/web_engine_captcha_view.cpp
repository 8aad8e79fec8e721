/*
 * Runs the challenge in a Qt WebEngine page and passes the engine's signals on as those of
 * CaptchaWebView. A navigation goes through acceptNavigationRequest to the view's
 * allowsNavigation, whose answer decides the load and also marks a refusal. The loadFinished
 * handler uses up that mark, so that a refused navigation is not reported as a resource error.
 */
#include "features/auth/captcha/web_engine_captcha_view.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <functional>
#include <utility>

namespace {

// Asks the view before every navigation; a refused one is never requested.
class DecidingPage : public QWebEnginePage
{
public:
    DecidingPage(QWebEngineProfile *profile,
                 std::function<bool(const QUrl &url)> decide,
                 QObject *parent)
        : QWebEnginePage(profile, parent), m_decide(std::move(decide))
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        const bool allowed = m_decide(url);
        // Each decision overwrites the mark, so an allowed navigation after a refused one counts
        // as a failure again if it fails.
        m_refusedLoadPending = !allowed;
        return allowed;
    }

public:
    // A refused navigation ends as a failed load; that failure is ours, not the page's.
    bool takeRefusedLoad() { return std::exchange(m_refusedLoadPending, false); }

private:
    std::function<bool(const QUrl &url)> m_decide;
    bool m_refusedLoadPending = false;
};

} // namespace

WebEngineCaptchaView::WebEngineCaptchaView(const QString &returnScheme, QWidget *parent)
    : CaptchaWebView(parent)
    , m_surface(this,
                {.returnScheme = returnScheme,
                 .refuseReturnScheme = true,
                 .makePage = [this](QWebEngineProfile *profile) -> QWebEnginePage * {
                     return new DecidingPage(
                         profile, [this](const QUrl &url) { return allowsNavigation(url); }, this);
                 }})
{
    QWebEnginePage *page = m_surface.page();
    // Relies on the surface returning the page that makePage built above.
    auto *deciding = static_cast<DecidingPage *>(page);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);

    connect(page, &QWebEnginePage::loadStarted, this, &CaptchaWebView::pageStarted);
    connect(page, &QWebEnginePage::loadProgress, this, &CaptchaWebView::progressChanged);
    connect(page, &QWebEnginePage::loadFinished, this, [this, deciding](bool ok) {
        // takeRefusedLoad() stands first so that it clears the mark even when ok is true; after
        // !ok it would be skipped on success.
        if (!deciding->takeRefusedLoad() && !ok)
            Q_EMIT resourceError();
    });
    connect(
        page, &QWebEnginePage::renderProcessTerminated, this, [this] { Q_EMIT resourceError(); });
}

void WebEngineCaptchaView::load(const QUrl &url)
{
    m_surface.page()->load(url);
}
