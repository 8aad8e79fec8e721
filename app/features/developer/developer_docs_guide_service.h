#pragma once

class ApiClient;

// The client of the developer documentation's guides. Created once by the root; pages borrow it.
class DeveloperDocsGuideService
{
public:
    explicit DeveloperDocsGuideService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
