/*
 * Keeps a reference to the given client, which must outlive the service.
 */
#include "features/billing/dashboard_service.h"

DashboardService::DashboardService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
