#include "features/consent/consent_module.h"

#include "core/app_services.h"
#include "core/consent/ai_sharing_scope.h"
#include "features/consent/ai_sharing_page.h"

using namespace Qt::StringLiterals;

ConsentModule::ConsentModule(AppServices &services, AppAreaRegistry &registry)
{
    AiSharingController *fallback = &services.aiSharing;
    AppArea area;
    area.id = u"ai-sharing"_s;
    area.page = [fallback](const AppAreaContext &context) -> QWidget * {
        // The controller in scope where the page is asked from, as every other page sees it.
        AiSharingController *controller =
            context.origin ? AiSharingScope::of(context.origin) : nullptr;
        return new AiSharingPage(controller ? *controller : *fallback);
    };
    registry.add(std::move(area));
}

ConsentModule::~ConsentModule() = default;
