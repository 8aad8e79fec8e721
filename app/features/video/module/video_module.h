#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class SharedPreferencesVideoDraftStore;
class VideoService;

// Product videos: their service, the one draft store the pages share and the video page on
// the rail.
class VideoModule : public AppModule
{
public:
    VideoModule(AppServices &services, AppAreaRegistry &registry);
    ~VideoModule() override;

    VideoService &videos() const { return *m_videos; }
    SharedPreferencesVideoDraftStore &drafts() const { return *m_drafts; }

private:
    std::unique_ptr<VideoService> m_videos;
    std::unique_ptr<SharedPreferencesVideoDraftStore> m_drafts;
};
