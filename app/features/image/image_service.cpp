#include "features/image/image_service.h"

ImageService::ImageService(ApiClient &apiClient, ImageFileCache &imageCache)
    : m_apiClient(apiClient), m_imageCache(imageCache)
{}
