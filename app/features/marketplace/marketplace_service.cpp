/*
 * Keeps a reference to the API client, which must outlive the service.
 */
#include "features/marketplace/marketplace_service.h"

MarketplaceService::MarketplaceService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
