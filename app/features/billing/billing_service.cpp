#include "features/billing/billing_service.h"

BillingService::BillingService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
