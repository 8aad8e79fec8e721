/*
 * Builds the video service and the draft store, and registers the area that opens the video page.
 * The registry keeps the page closure beyond this constructor; it holds this module and pointers
 * into AppServices, so both must outlive every use of the area. Each page it makes works on the
 * same service and draft store.
 */
#include "features/video/module/video_module.h"
#include "features/video/video_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/video/page/pick_product_image.h"
#include "features/video/page/video_creation_page.h"
#include "features/video/shared_preferences_video_draft_store.h"
#include "features/video/video_service.h"
#include "platform/navigation/app_router.h"

#include <QPointer>

using namespace Qt::StringLiterals;

VideoModule::VideoModule(AppServices &services, AppAreaRegistry &registry)
    : m_videos(std::make_unique<VideoService>(services.api))
    , m_drafts(
          std::make_unique<SharedPreferencesVideoDraftStore>(services.preferences, services.clock))
{
    AppArea area;
    area.id = u"video"_s;
    area.title = [](const AppStrings &strings) {
        return VideoTexts(strings).createVideosLabel();
    };
    area.page = [this, session = &services.session, clock = &services.clock](
                    const AppAreaContext &) -> QWidget * {
        // The callbacks are built before the page exists, so they share this slot, which is filled
        // after construction. The QPointer in it turns null when the page is destroyed, and a late
        // login request then does nothing.
        auto self = std::make_shared<QPointer<VideoCreationPage>>();
        VideoCreationPageState::Inputs inputs{
            .session = *session,
            .videos = *m_videos,
            .onLoginRequested =
                [self] {
                    const QPointer<VideoCreationPage> &from = *self;
                    if (!from)
                        return;
                    if (AppRouter *router = AppRouter::of(from))
                        router->open(u"login"_s, {}, from);
                },
            .pickProductImage =
                [self]() -> QCoro::Task<std::optional<VideoStudio::PickedProductImage>> {
                // Copied into the coroutine frame, so the picker does not depend on the closure
                // while it is open.
                const QPointer<VideoCreationPage> page = *self;
                QCoro::Task<std::optional<VideoStudio::PickedProductImage>> picking =
                    VideoStudio::pickProductImage(page);
                co_return co_await std::move(picking);
            },
            .pollInterval = std::chrono::milliseconds(3000),
            .draftStore = *m_drafts,
            .clock = clock,
        };
        auto *page = new VideoCreationPage(std::move(inputs));
        *self = page;
        return page;
    };
    area.railDestination = DesktopRailDestination::video;
    area.rail = AppArea::Rail{.key = u"video"_s, .glyph = ShellGlyphs::Glyph::video, .order = 20};
    registry.add(std::move(area));
}

// Defined here because the header only forward declares the two classes, and unique_ptr needs them
// complete to delete them.
VideoModule::~VideoModule() = default;
