/*
 * Draws the member quotas page twice, side by side: for the demo team, which has data, and for an
 * organisation the service refuses, which shows the error. Each pane has its own Backend because a
 * session is switched to one organisation at a time.
 */
#include "gallery_dev_backend.h"
#include "gallery_registry.h"

#include "features/account/member_quotas_page.h"
#include "features/account/member_quotas_page_state.h"
#include "features/account/org_management_service.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Backend
{
    explicit Backend(const QString &orgId) : dev(orgId) {}

    // Must come before service, which is constructed from this session's client.
    GalleryDevBackend dev;
    OrgManagementService service{*dev.session.client};
};

// The team's quota and members; an organisation the service refuses shows the failure.
QWidget *pane(QWidget *parent, const QString &orgId, int width)
{
    auto backend = std::make_shared<Backend>(orgId);
    auto *page = new MemberQuotasPage(
        *backend->dev.session.controller, backend->service, [] {}, parent);
    // Not loading is not enough to stop waiting: with neither a snapshot nor an error message the
    // page has no outcome to show yet.
    return GalleryDevBackend::settled(page, {width, 1000}, backend, [page] {
        const MemberQuotasPageState &state = page->state();
        return !state.isLoading() && (state.snapshot() || state.errorMessage());
    });
}

QWidget *buildPage(QWidget *parent)
{
    return GalleryDevBackend::row(
        parent,
        {[](QWidget *row) { return pane(row, GalleryDevBackend::kTeam, 760); },
         [](QWidget *row) {
             return pane(row, GalleryDevBackend::kRefused, 520);
         }});
}

const bool kRegistered = registerGalleryPage(u"member-quotas"_s, buildPage);

} // namespace
