/*
 * Puts the studio on the application's rail and owns the one StudioService that its pages share.
 * The registered area holds a factory, so a page is made per opening, while the service lives as
 * long as the module. The factory keeps a pointer to the module and a reference to the services,
 * so both must outlive its use.
 */
#include "features/studio/studio_module.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/studio_page.h"
#include "features/studio/texts/studio_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_router.h"

#include <QPointer>

using namespace Qt::StringLiterals;

StudioModule::StudioModule(AppServices &services, AppAreaRegistry &registry)
    : m_studio(std::make_unique<StudioService>(services.api))
{
    AppArea area = unavailableRailArea(
        u"studio"_s,
        [](const AppStrings &strings) { return StudioTexts(strings).dramaStudioLabel(); },
        DesktopRailDestination::studio,
        AppArea::Rail{.key = u"studio"_s, .glyph = ShellGlyphs::Glyph::studio, .order = 30});
    // Each opening of the studio gets its own Tavvi client, which lives as long as the page
    // and whatever page it is handed to.
    area.page = [this, &services](const AppAreaContext &) -> QWidget * {
        // The login callback needs the page, which does not exist until its inputs are complete.
        // Both share this empty pointer, filled in once the page is made.
        auto self = std::make_shared<QPointer<StudioPage>>();
        auto tavvi = std::make_shared<TavviService>(services.api, services.preferences);
        tavvi->setPhotoLibrary(services.photoLibrary);
        auto *page = new StudioPage({
            .session = services.session,
            .studio = *m_studio,
            .tavvi = std::move(tavvi),
            .onLogin =
                [self] {
                    // Null before the page is stored and after it is destroyed.
                    const QPointer<StudioPage> &from = *self;
                    if (!from)
                        return;
                    if (AppRouter *router = AppRouter::of(from))
                        router->open(u"login"_s, {}, from);
                },
            .clock = &services.clock,
        });
        *self = page;
        return page;
    };
    registry.add(std::move(area));
}

// Defined here because destroying the unique_ptr needs the complete StudioService.
StudioModule::~StudioModule() = default;
