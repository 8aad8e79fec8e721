/*
 * Holds a reference to the API client, which must outlive the service.
 */
#include "features/billing/usage_service.h"

UsageService::UsageService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
