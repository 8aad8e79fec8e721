#pragma once

class ApiClient;

// The client that opens live voice sessions. Created once by the root; pages borrow it.
class LiveKitSessionService
{
public:
    explicit LiveKitSessionService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
