#pragma once

#include "core/app_config.h"

class ApiClient;

// The client of the help centre and support tickets. Created once by the root; pages borrow it.
class SupportService
{
public:
    SupportService(ApiClient &apiClient, AppConfig config);

    const AppConfig &config() const { return m_config; }

private:
    ApiClient &m_apiClient;
    AppConfig m_config;
};
