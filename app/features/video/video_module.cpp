#include "features/video/video_module.h"
#include "features/video/video_texts.h"

#include "core/app_services.h"
#include "platform/desktop/unavailable_area_page.h"
#include "core/strings/app_strings.h"
#include "features/video/video_service.h"

using namespace Qt::StringLiterals;

VideoModule::VideoModule(AppServices &services, AppAreaRegistry &registry)
    : m_videos(std::make_unique<VideoService>(services.api))
{
    AppArea area;
    area.id = u"video"_s;
    area.title = [](const AppStrings &strings) { return VideoTexts(strings).createVideosLabel(); };
    area.page = unavailableAreaPage(area.title);
    area.railDestination = DesktopRailDestination::video;
    area.rail = AppArea::Rail{.key = u"video"_s, .glyph = ShellGlyphs::Glyph::video, .order = 20};
    registry.add(std::move(area));
}

VideoModule::~VideoModule() = default;
