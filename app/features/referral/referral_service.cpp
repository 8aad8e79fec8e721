#include "features/referral/referral_service.h"

ReferralService::ReferralService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
