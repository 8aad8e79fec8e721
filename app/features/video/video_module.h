#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class VideoService;

// Product videos: their service and the video page on the rail.
class VideoModule : public AppModule
{
public:
    VideoModule(AppServices &services, AppAreaRegistry &registry);
    ~VideoModule() override;

    VideoService &videos() const { return *m_videos; }

private:
    std::unique_ptr<VideoService> m_videos;
};
