#pragma once

class ApiClient;

// The client of the app marketplace. Created once by the root; pages borrow it.
class MarketplaceService
{
public:
    explicit MarketplaceService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
