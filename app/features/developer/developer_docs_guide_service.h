#pragma once

class ApiClient;

// The client of the developer documentation's guides. Created once by the root; pages borrow it.
class DeveloperDocsGuideService
{
public:
    explicit DeveloperDocsGuideService(ApiClient &apiClient);

    ApiClient &apiClient() const { return m_apiClient; }

private:
    ApiClient &m_apiClient;
};
