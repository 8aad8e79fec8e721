#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class ContentReportService;
class ImageService;
class PhotoLibrary;

// Image generation: its service and the image studio on the rail.
class ImageModule : public AppModule
{
public:
    ImageModule(AppServices &services, AppAreaRegistry &registry);
    ~ImageModule() override;

    ImageService &images() const { return *m_images; }

private:
    std::unique_ptr<ImageService> m_images;
    std::unique_ptr<ContentReportService> m_reports;
    std::unique_ptr<PhotoLibrary> m_photoLibrary;
};
