#pragma once

class ApiClient;
class ImageFileCache;

// The client of image generation. Created once by the root; pages borrow it.
class ImageService
{
public:
    ImageService(ApiClient &apiClient, ImageFileCache &imageCache);

    ImageFileCache &imageCache() const { return m_imageCache; }

private:
    ApiClient &m_apiClient;
    ImageFileCache &m_imageCache;
};
