#include "features/storage/storage_service.h"

StorageService::StorageService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
