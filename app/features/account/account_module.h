#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class AccountDeletionService;
class OrgManagementService;

// The organisation's members, quotas and audit log and the deletion of the account: their
// services and their settings pages (quotas and the audit log only for those who manage).
class AccountModule : public AppModule
{
public:
    AccountModule(AppServices &services, AppAreaRegistry &registry);
    ~AccountModule() override;

    OrgManagementService &organizations() const { return *m_organizations; }
    AccountDeletionService &deletion() const { return *m_deletion; }

private:
    std::unique_ptr<OrgManagementService> m_organizations;
    std::unique_ptr<AccountDeletionService> m_deletion;
};
