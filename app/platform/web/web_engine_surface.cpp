/*
 * Prepares the process for the web engine, then builds a profile, a page and a view inside the
 * owner widget, in that order, since each needs the one before it.
 */
#include "platform/web/web_engine_surface.h"

#include "platform/web/web_engine_runtime.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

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

WebEngineSurface::WebEngineSurface(QWidget *owner, const WebEngineSurfaceOptions &options)
{
    WebEngineRuntime::prepare(options.returnScheme);
    m_profile = new QWebEngineProfile(owner);
    // Installed before the page is made, so the page's first navigation already meets the refusal.
    if (options.refuseReturnScheme && !options.returnScheme.isEmpty())
        m_profile->installUrlSchemeHandler(options.returnScheme.toLatin1(),
                                           new RefusingSchemeHandler(owner));
    m_page = options.makePage ? options.makePage(m_profile) : new QWebEnginePage(m_profile, owner);
    m_view = new QWebEngineView(owner);
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

WebEngineSurface::~WebEngineSurface()
{
    // A member is destroyed before its owner's child widgets are, so deleting here puts the view
    // and page ahead of the profile, which stays a child of the owner.
    delete m_view;
    delete m_page;
}
