/*
 * Shows the billing dashboard for two organisations side by side, each with its own signed-in
 * session over the development service. pane builds a Backend, creates the page on it and runs the
 * event loop until the data has arrived. The page keeps its backend alive.
 */
#include "gallery_registry.h"

#include "core/app_clock.h"
#include "core/theme/vantle_tokens.h"
#include "dev_service/billing.h"
#include "dev_service_fixtures.h"
#include "features/billing/dashboard/dashboard_page.h"
#include "features/billing/dashboard/dashboard_page_state.h"
#include "features/billing/dashboard/dashboard_service.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// A signed-in session in one organisation over the development service's dashboard.
struct Backend
{
    // Declared before the service, which is built on the session's client, so that it is destroyed
    // after it.
    SessionFixture session;
    std::unique_ptr<DashboardService> service;

    // Memberships and billing routes are in place before signing in, so requests made from then on
    // find them.
    explicit Backend(const QString &orgId)
    {
        session.setMemberships(
            Json::array({SessionFixture::membership(u"org-kestrel-team"_s, u"organization"_s),
                         SessionFixture::membership(u"personal-1"_s, u"personal"_s)}));
        registerBillingDevService(session.service, DevServiceFixtures());
        session.signIn();
        // Switches only when signing in did not already land in the wanted organisation. The
        // switch is awaited, so the dashboard starts out in the right one.
        if (session.controller->currentOrgIdValue() != orgId)
            awaitTask(session.controller->switchOrg(orgId));
        service = std::make_unique<DashboardService>(*session.client);
    }
};

QWidget *pane(QWidget *parent, const QString &orgId, int width)
{
    auto backend = std::make_shared<Backend>(orgId);
    auto *page = new DashboardPage(
        *backend->session.controller,
        *backend->service,
        AppClock::system(),
        [](QWidget *) {},
        parent);
    page->setFixedSize(width, 1180);
    // The capture ties the backend's life to the page; it is released after the page's own
    // destructor has run.
    QObject::connect(page, &QObject::destroyed, page, [backend] {});
    QElapsedTimer timer;
    timer.start();
    // Both conditions are needed: the analytics must have finished loading and the summary must be
    // there. After five seconds the page is returned as it stands.
    while (page->state().isLoadingAnalytics() || !page->state().summary()) {
        if (timer.elapsed() > 5000)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return page;
}

QWidget *buildPage(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    row->setSpacing(kPaddingL);
    // With sub-account usage (tabs) at a wide width, and a team without them, narrow.
    row->addWidget(pane(content, u"personal-1"_s, 1000));
    row->addWidget(pane(content, u"org-kestrel-team"_s, 560));
    return content;
}

const bool kRegistered = registerGalleryPage(u"dashboard"_s, buildPage);

} // namespace
