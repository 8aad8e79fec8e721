#pragma once

#include "features/billing/models/billing_platform_features.h"
#include "features/billing/models/billing_summary.h"
#include "features/billing/models/coupon_history.h"
#include "features/billing/models/payment_record.h"

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class ApiClient;

// The client of the balance, credit lots, payments, coupons and credit top-ups. Holds
// nothing but the API client and caches nothing. Failures of a request reach the caller as
// the client's ApiRequestException; replies this service cannot use raise one with a short
// code and no status ("billing_load_failed", "credit_pack_not_ready",
// "billing_topup_url_missing"); a summary of the wrong shape raises FormatException.
class BillingService
{
public:
    explicit BillingService(ApiClient &apiClient);

    // The summary in languageCode ("zh" or "en"); in the credit-pack route with its lots.
    QCoro::Task<BillingSummary> loadSummary(QString languageCode);
    // Payments with an id, in the order received.
    QCoro::Task<QList<PaymentRecord>> loadPayments();
    QCoro::Task<BillingPlatformFeatures> loadPlatformFeatures();
    QCoro::Task<CouponHistory> loadCouponHistory();
    // The credit-pack tiers as the server sent them, each checked.
    QCoro::Task<QList<Json>> loadTopupTiers();
    // The server's estimate for amountUsd (a JSON number, kept as typed), checked.
    QCoro::Task<Json> previewTopup(Json amountUsd);
    // The https checkout address for amountUsd, bound to the account of the moment of the
    // call; the coupon code goes out trimmed and in capitals, and only when not empty.
    QCoro::Task<QUrl> createTopupCheckout(Json amountUsd, std::optional<QString> couponCode);

    // The text of amountUsd in the preview's query: a whole amount typed without a point
    // has none.
    static QString amountQueryText(const Json &amountUsd);

private:
    ApiClient &m_apiClient;
};
