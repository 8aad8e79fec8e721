#pragma once

class ApiClient;

// The client of plans, balance and payments. Created once by the root; pages borrow it.
class BillingService
{
public:
    explicit BillingService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
