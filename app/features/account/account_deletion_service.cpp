#include "features/account/account_deletion_service.h"

AccountDeletionService::AccountDeletionService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
