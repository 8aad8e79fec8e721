/*
 * Registers the AI development area by filling an AppArea with callbacks and a rail entry, then
 * moving it into the registry. The page callbacks use static members, so they do not depend on the
 * module object.
 */
#include "features/dev_agent/dev_agent_module.h"
#include "features/dev_agent/dev_agent_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "platform/navigation/app_area_registry.h"

using namespace Qt::StringLiterals;

DevAgentModule::DevAgentModule(AppServices &services, AppAreaRegistry &registry)
{
    AppArea area;
    area.id = u"ai-development"_s;
    area.title = [](const AppStrings &strings) {
        return DevAgentTexts(strings).aiDevelopmentLabel();
    };
    // The services are captured by reference and read when a page is requested, so they must
    // outlive the registered callback.
    area.page = [&services](const AppAreaContext &) {
        return createWorkspacePage(services.session, services.preferences, services.clock);
    };
    area.allowPop = [](const QWidget *page) {
        return workspacePageAllowsPop(page);
    };
    area.railDestination = DesktopRailDestination::aiDevelopment;
    area.rail = AppArea::Rail{
        .key = u"ai-development"_s, .glyph = ShellGlyphs::Glyph::aiDevelopment, .order = 60};
    registry.add(std::move(area));
}

DevAgentModule::~DevAgentModule() = default;
