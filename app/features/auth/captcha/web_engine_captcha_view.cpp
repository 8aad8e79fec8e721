#include "features/auth/captcha/web_engine_captcha_view.h"

#include "features/auth/captcha/web_engine_runtime.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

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

// The return scheme is never loaded: the decision stops the callback first, and anything
// else on the scheme fails here.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

} // namespace

WebEngineCaptchaView::WebEngineCaptchaView(const QString &returnScheme, QWidget *parent)
    : CaptchaWebView(parent)
{
    WebEngineRuntime::prepare(returnScheme);
    // No storage name: an off-the-record profile.
    m_profile = new QWebEngineProfile(this);
    m_schemeHandler = new RefusingSchemeHandler(this);
    if (!returnScheme.isEmpty())
        m_profile->installUrlSchemeHandler(returnScheme.toLatin1(), m_schemeHandler);
    auto *page = new DecidingPage(
        m_profile, [this](const QUrl &url) { return allowsNavigation(url); }, this);
    m_page = page;
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::loadStarted, this, &CaptchaWebView::pageStarted);
    connect(m_page, &QWebEnginePage::loadProgress, this, &CaptchaWebView::progressChanged);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        if (!page->takeRefusedLoad() && !ok)
            Q_EMIT resourceError();
    });
    connect(
        m_page, &QWebEnginePage::renderProcessTerminated, this, [this] { Q_EMIT resourceError(); });
}

WebEngineCaptchaView::~WebEngineCaptchaView()
{
    // A page must go before its profile.
    delete m_view;
    delete m_page;
}

void WebEngineCaptchaView::load(const QUrl &url)
{
    m_page->load(url);
}
