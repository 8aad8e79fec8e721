#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// The client of referral links and rewards. Created once by the root; pages borrow it.
class ReferralService
{
public:
    static constexpr int kSummaryPageSize = 20;

    explicit ReferralService(ApiClient &apiClient);

    // The signed-in user's referral summary ("/api/referral/me"), one page of its invites.
    QCoro::Task<Json> loadSummary();
    QCoro::Task<Json> loadSummary(int page);
    // The summary's link to share: "referralUrl", else "referral_url"; empty when neither.
    static QString referralUrlOf(const Json &summary);
    // The referral link of the first summary page; what a shared image leads to.
    QCoro::Task<QString> loadReferralUrl();

private:
    ApiClient &m_apiClient;
};
