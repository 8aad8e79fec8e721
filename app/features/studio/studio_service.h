#pragma once

class ApiClient;

// The client of the creative studio's dramas and episodes. Created once by the root; pages borrow
// it.
class StudioService
{
public:
    explicit StudioService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
