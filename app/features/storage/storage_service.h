#pragma once

class ApiClient;

// The client of the stored artifacts of the organisation. Created once by the root; pages borrow
// it.
class StorageService
{
public:
    explicit StorageService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
