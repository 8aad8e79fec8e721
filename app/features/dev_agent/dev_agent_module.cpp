#include "features/dev_agent/dev_agent_module.h"
#include "features/dev_agent/dev_agent_texts.h"

#include "core/strings/app_strings.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

DevAgentModule::DevAgentModule(AppServices &, AppAreaRegistry &registry)
{
    registry.add(unavailableRailArea(
        u"ai-development"_s,
        [](const AppStrings &strings) { return DevAgentTexts(strings).aiDevelopmentLabel(); },
        DesktopRailDestination::aiDevelopment,
        AppArea::Rail{
            .key = u"ai-development"_s, .glyph = ShellGlyphs::Glyph::aiDevelopment, .order = 60}));
}

DevAgentModule::~DevAgentModule() = default;
