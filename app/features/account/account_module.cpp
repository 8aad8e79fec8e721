#include "features/account/account_module.h"
#include "features/account/account_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/account/account_deletion_service.h"
#include "features/account/org_management_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

AccountModule::AccountModule(AppServices &services, AppAreaRegistry &registry)
    : m_organizations(std::make_unique<OrgManagementService>(services.api))
    , m_deletion(std::make_unique<AccountDeletionService>(services.api))
{
    registry.add(unavailableSettingsArea(
        u"account-deletion"_s,
        [](const AppStrings &strings) { return AccountTexts(strings).deleteAccountLabel(); },
        SettingsDestination::accountDeletion,
        30));
    registry.add(unavailableSettingsArea(
        u"member-quotas"_s,
        [](const AppStrings &strings) { return AccountTexts(strings).settingsQuotasLabel(); },
        SettingsDestination::memberQuotas,
        90,
        AppAreaRights::memberQuotaManager));
    registry.add(unavailableSettingsArea(
        u"audit-log"_s,
        [](const AppStrings &strings) { return AccountTexts(strings).settingsAuditLogLabel(); },
        SettingsDestination::auditLog,
        100,
        AppAreaRights::organizationManager));
}

AccountModule::~AccountModule() = default;
