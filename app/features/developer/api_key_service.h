#pragma once

class ApiClient;

// The client of the organisation's API keys. Created once by the root; pages borrow it.
class ApiKeyService
{
public:
    explicit ApiKeyService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
