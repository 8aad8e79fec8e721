#include "features/studio/studio_module.h"
#include "features/studio/studio_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/studio/shared/studio_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

StudioModule::StudioModule(AppServices &services, AppAreaRegistry &registry)
    : m_studio(std::make_unique<StudioService>(services.api))
{
    registry.add(unavailableRailArea(
        u"studio"_s,
        [](const AppStrings &strings) { return StudioTexts(strings).dramaStudioLabel(); },
        DesktopRailDestination::studio,
        AppArea::Rail{.key = u"studio"_s, .glyph = ShellGlyphs::Glyph::studio, .order = 30}));
}

StudioModule::~StudioModule() = default;
