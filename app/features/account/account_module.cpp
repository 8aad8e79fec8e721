/*
 * Registers the account pages as settings areas and owns the two services they use. The
 * constructor only stores factories; a page is built when its factory is called, and it borrows
 * the service, the session and the clock. The module therefore has to outlive both the use of
 * these factories and the pages they made.
 */
#include "features/account/account_module.h"
#include "features/account/account_texts.h"

#include "core/app_config.h"
#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/account/account_deletion_page.h"
#include "features/account/account_deletion_service.h"
#include "features/account/member_quotas_page.h"
#include "features/account/org_audit_log_page.h"
#include "features/account/org_management_service.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_router.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Opens the sign-in page from the page it is given once that page exists.
struct SignInOpener
{
    // A page needs the callback in its constructor, before its own pointer exists. The shared box
    // solves this: the callback holds the box, and the page is put into it afterwards. The
    // QPointer turns null when the page is destroyed.
    std::shared_ptr<QPointer<QWidget>> page = std::make_shared<QPointer<QWidget>>();

    std::function<void()> callback() const
    {
        // The box is captured by value, which keeps it alive after the local opener is gone. Until
        // the page is set, after it is destroyed, or without a router, the callback does nothing.
        return [page = page] {
            if (*page) {
                if (AppRouter *router = AppRouter::of(*page))
                    router->open(u"login"_s, {}, *page);
            }
        };
    }
};

AppArea settingsArea(QString id,
                     AppArea::Title title,
                     SettingsDestination destination,
                     int order,
                     AppAreaRights rights,
                     AppArea::PageFactory page)
{
    // Starts from the placeholder area and replaces only its page factory, so the other settings
    // stay as unavailableSettingsArea made them.
    AppArea area =
        unavailableSettingsArea(std::move(id), std::move(title), destination, order, rights);
    area.page = std::move(page);
    return area;
}

} // namespace

AccountModule::AccountModule(AppServices &services, AppAreaRegistry &registry)
    : m_organizations(std::make_unique<OrgManagementService>(services.api))
    , m_deletion(std::make_unique<AccountDeletionService>(services.api))
{
    AuthSessionController &session = services.session;
    AppClock &clock = services.clock;
    // The leading slash replaces the whole path of the base URL: a base path of /api/v1 still
    // gives /privacy. The result is computed once and copied into the factory.
    const QString privacy = services.config.apiBaseUrl.resolved(QUrl(u"/privacy"_s)).toString();
    registry.add(settingsArea(
        u"account-deletion"_s,
        [](const AppStrings &strings) { return AccountTexts(strings).deleteAccountLabel(); },
        SettingsDestination::accountDeletion,
        30,
        AppAreaRights::anyone,
        [this, &session, &clock, privacy](const AppAreaContext &) -> QWidget * {
            // session and clock are references to the objects in services, so the captures stay
            // valid after this constructor returns.
            return new AccountDeletionPage(*m_deletion, session, privacy, clock);
        }));
    registry.add(settingsArea(
        u"member-quotas"_s,
        [](const AppStrings &strings) { return AccountTexts(strings).settingsQuotasLabel(); },
        SettingsDestination::memberQuotas,
        90,
        AppAreaRights::memberQuotaManager,
        [this, &session](const AppAreaContext &) -> QWidget * {
            // Each call makes its own opener, so two pages from this factory never share a box.
            // The const covers the shared pointer, not the box it points to, which is still filled
            // below.
            const SignInOpener opener;
            auto *page = new MemberQuotasPage(session, *m_organizations, opener.callback());
            *opener.page = page;
            return page;
        }));
    registry.add(settingsArea(
        u"audit-log"_s,
        [](const AppStrings &strings) { return AccountTexts(strings).settingsAuditLogLabel(); },
        SettingsDestination::auditLog,
        100,
        AppAreaRights::organizationManager,
        [this, &session](const AppAreaContext &) -> QWidget * {
            const SignInOpener opener;
            auto *page = new OrgAuditLogPage(session, *m_organizations, opener.callback());
            *opener.page = page;
            return page;
        }));
}

// Defined here because deleting through unique_ptr needs the complete service types, which the
// includes above provide.
AccountModule::~AccountModule() = default;
