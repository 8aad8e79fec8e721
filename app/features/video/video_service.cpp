#include "features/video/video_service.h"

VideoService::VideoService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
