/*
 * Borrows the API client, which must outlive the service, and keeps its own configuration.
 */
#include "features/developer/support_service.h"

#include <utility>

SupportService::SupportService(ApiClient &apiClient, AppConfig config)
    : m_apiClient(apiClient), m_config(std::move(config))
{}
