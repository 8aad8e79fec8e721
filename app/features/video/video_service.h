#pragma once

class ApiClient;

// The client of product-video generation. Created once by the root; pages borrow it.
class VideoService
{
public:
    explicit VideoService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
