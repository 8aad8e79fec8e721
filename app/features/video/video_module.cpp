/*
 * Creates the video service and registers the video entry of the desktop rail through
 * unavailableRailArea.
 */
#include "features/video/video_module.h"
#include "features/video/video_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/video/shared_preferences_video_draft_store.h"
#include "features/video/video_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

VideoModule::VideoModule(AppServices &services, AppAreaRegistry &registry)
    : m_videos(std::make_unique<VideoService>(services.api))
    , m_drafts(
          std::make_unique<SharedPreferencesVideoDraftStore>(services.preferences, services.clock))
{
    // The label is a function of the strings, so it follows whichever set is passed in.
    registry.add(unavailableRailArea(
        u"video"_s,
        [](const AppStrings &strings) { return VideoTexts(strings).createVideosLabel(); },
        DesktopRailDestination::video,
        AppArea::Rail{.key = u"video"_s, .glyph = ShellGlyphs::Glyph::video, .order = 20}));
}

// Defined here because the header only forward-declares VideoService, and unique_ptr needs the
// complete type to delete it.
VideoModule::~VideoModule() = default;
