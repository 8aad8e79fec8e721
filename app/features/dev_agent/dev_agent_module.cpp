#include "features/dev_agent/dev_agent_module.h"
#include "features/dev_agent/dev_agent_texts.h"

#include "core/strings/app_strings.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

DevAgentModule::DevAgentModule(AppServices &, AppAreaRegistry &registry)
{
    AppArea area;
    area.id = u"ai-development"_s;
    area.title = [](const AppStrings &strings) { return DevAgentTexts(strings).aiDevelopmentLabel(); };
    area.page = unavailableAreaPage(area.title);
    area.railDestination = DesktopRailDestination::aiDevelopment;
    area.rail = AppArea::Rail{
        .key = u"ai-development"_s, .glyph = ShellGlyphs::Glyph::aiDevelopment, .order = 60};
    registry.add(std::move(area));
}

DevAgentModule::~DevAgentModule() = default;
