#pragma once

class ApiClient;

// The client of referral links and rewards. Created once by the root; pages borrow it.
class ReferralService
{
public:
    explicit ReferralService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
