// The areas of the application, one line each. A new area adds its module here.
#include "shell/vantle_app.h"

#include "features/account/account_module.h"
#include "features/auth/auth_module.h"
#include "features/billing/billing_module.h"
#include "features/chat/chat_module.h"
#include "features/consent/consent_module.h"
#include "features/dev_agent/dev_agent_module.h"
#include "features/developer/developer_module.h"
#include "features/image/module/image_module.h"
#include "features/legal/legal_module.h"
#include "features/marketplace/marketplace_module.h"
#include "features/permissions/permissions_module.h"
#include "features/referral/referral_module.h"
#include "features/storage/storage_module.h"
#include "features/studio/studio_module.h"
#include "features/video/module/video_module.h"

// Builds the areas of the application and keeps them alive. registerAreas runs once through the
// list, and addModule constructs each module with the shared services and m_areas, hands ownership
// to m_modules and returns a plain pointer. Only the chat module's pointer is kept, in m_chat,
// because other VantleApp methods call it directly.
template <class Module> Module *VantleApp::addModule(AppServices &services)
{
    auto module = std::make_unique<Module>(services, m_areas);
    // Taken before the move, since module is null once m_modules owns the object.
    Module *added = module.get();
    m_modules.push_back(std::move(module));
    return added;
}

void VantleApp::registerAreas(AppServices &services)
{
    // chatService and buildShell use m_chat without a null check, so this must have run before
    // either of them.
    m_chat = addModule<ChatModule>(services);
    addModule<AuthModule>(services);
    addModule<LegalModule>(services);
    addModule<ConsentModule>(services);
    addModule<ImageModule>(services);
    addModule<VideoModule>(services);
    addModule<StudioModule>(services);
    addModule<StorageModule>(services);
    addModule<MarketplaceModule>(services);
    addModule<DevAgentModule>(services);
    addModule<BillingModule>(services);
    addModule<DeveloperModule>(services);
    addModule<AccountModule>(services);
    addModule<PermissionsModule>(services);
    addModule<ReferralModule>(services);
}
