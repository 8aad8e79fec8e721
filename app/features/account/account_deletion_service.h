#pragma once

class ApiClient;

// The client of account deletion requests. Created once by the root; pages borrow it.
class AccountDeletionService
{
public:
    explicit AccountDeletionService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
