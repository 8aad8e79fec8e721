/*
 * Draws the organisation audit log twice, side by side: with the team's seeded events and with an
 * empty trail. Each pane has its own Backend, so the empty answer set up for one does not reach
 * the other.
 */
#include "gallery_dev_backend.h"
#include "gallery_registry.h"

#include "features/account/org_audit_log_page.h"
#include "features/account/org_audit_log_page_state.h"
#include "features/account/org_management_service.h"
#include "support/fake_response.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kAudit = "/api/org/audit";

struct Backend
{
    GalleryDevBackend dev{GalleryDevBackend::kTeam};
    OrgManagementService service{*dev.session.client};
};

// The team's seeded trail, or a trail with no events yet.
QWidget *pane(QWidget *parent, bool empty)
{
    auto backend = std::make_shared<Backend>();
    FakeService &service = backend->dev.session.service;
    // Set before the page is created, so that its first request already gets the empty list.
    if (empty)
        service.route("GET", kAudit, FakeResponse::json({{"events", Json::array()}}));
    auto *page = new OrgAuditLogPage(
        *backend->dev.session.controller, backend->service, [] {}, parent);
    // Waits for a recorded request as well as for loading to end, because a page that has not
    // asked yet may also report that it is not loading. The reference to service stays valid
    // during the wait, as backend is held throughout.
    return GalleryDevBackend::settled(page, {empty ? 520 : 760, 1000}, backend, [page, &service] {
        return !service.requests("GET", kAudit).isEmpty() && !page->state().isLoading();
    });
}

QWidget *buildPage(QWidget *parent)
{
    return GalleryDevBackend::row(parent,
                                  {[](QWidget *row) { return pane(row, false); },
                                   [](QWidget *row) {
                                       return pane(row, true);
                                   }});
}

const bool kRegistered = registerGalleryPage(u"org-audit-log"_s, buildPage);

} // namespace
