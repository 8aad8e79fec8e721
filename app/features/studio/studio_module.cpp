#include "features/studio/studio_module.h"
#include "features/studio/studio_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/studio/shared/studio_service.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

StudioModule::StudioModule(AppServices &services, AppAreaRegistry &registry)
    : m_studio(std::make_unique<StudioService>(services.api))
{
    AppArea area = unavailableRailArea(
        u"studio"_s,
        [](const AppStrings &strings) { return StudioTexts(strings).dramaStudioLabel(); },
        DesktopRailDestination::studio,
        AppArea::Rail{.key = u"studio"_s, .glyph = ShellGlyphs::Glyph::studio, .order = 30});
    // Each opening of the studio gets its own Tavvi client, which lives as long as the page.
    area.page = [page = std::move(area.page), &services](const AppAreaContext &context) {
        QWidget *opened = page(context);
        auto tavvi = std::make_shared<TavviService>(services.api, services.preferences);
        // The connection keeps the client; it goes when the page does.
        QObject::connect(opened, &QObject::destroyed, opened, [tavvi] {});
        return opened;
    };
    registry.add(std::move(area));
}

StudioModule::~StudioModule() = default;
