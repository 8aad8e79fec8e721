#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class ImageService;

// Image generation: its service and the image studio on the rail.
class ImageModule : public AppModule
{
public:
    ImageModule(AppServices &services, AppAreaRegistry &registry);
    ~ImageModule() override;

    ImageService &images() const { return *m_images; }

private:
    std::unique_ptr<ImageService> m_images;
};
