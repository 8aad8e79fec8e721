/*
 * Registers the storage area with its title, rail entry and page factory, and owns the service
 * that its pages use. The factory captures the module, so the module must still exist whenever a
 * page is created.
 */
#include "features/storage/storage_module.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/storage/storage_page.h"
#include "features/storage/storage_service.h"
#include "platform/navigation/app_router.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

StorageModule::StorageModule(AppServices &services, AppAreaRegistry &registry)
    : m_storage(std::make_unique<StorageService>(services.api))
{
    AppArea area;
    area.id = u"storage"_s;
    area.title = [](const AppStrings &strings) {
        return strings.storageTitle();
    };
    area.page = [this,
                 session = &services.session,
                 cache = &services.imageCache,
                 clock = &services.clock](const AppAreaContext &) -> QWidget * {
        // The login callback is built before the page exists, so it shares a pointer filled in
        // afterwards. Being a QPointer, it turns null once the page is deleted.
        auto self = std::make_shared<QPointer<StoragePage>>();
        auto *page = new StoragePage(
            *session,
            *m_storage,
            cache,
            [self] {
                const QPointer<StoragePage> &from = *self;
                if (!from)
                    return;
                if (AppRouter *router = AppRouter::of(from))
                    router->open(u"login"_s, {}, from);
            },
            *clock);
        *self = page;
        return page;
    };
    area.railDestination = DesktopRailDestination::storage;
    area.rail =
        AppArea::Rail{.key = u"storage"_s, .glyph = ShellGlyphs::Glyph::storage, .order = 40};
    registry.add(std::move(area));
}

// Defined here, where StorageService is a complete type; the header only declares it.
StorageModule::~StorageModule() = default;
