#include "features/studio/studio_module.h"
#include "features/studio/studio_texts.h"

#include "core/app_services.h"
#include "platform/desktop/unavailable_area_page.h"
#include "core/strings/app_strings.h"
#include "features/studio/studio_service.h"

using namespace Qt::StringLiterals;

StudioModule::StudioModule(AppServices &services, AppAreaRegistry &registry)
    : m_studio(std::make_unique<StudioService>(services.api))
{
    AppArea area;
    area.id = u"studio"_s;
    area.title = [](const AppStrings &strings) { return StudioTexts(strings).dramaStudioLabel(); };
    area.page = unavailableAreaPage(area.title);
    area.railDestination = DesktopRailDestination::studio;
    area.rail = AppArea::Rail{.key = u"studio"_s, .glyph = ShellGlyphs::Glyph::studio, .order = 30};
    registry.add(std::move(area));
}

StudioModule::~StudioModule() = default;
