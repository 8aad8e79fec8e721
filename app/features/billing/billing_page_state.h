#pragma once

#include "features/billing/credit_topup_request.h"
#include "features/billing/models/billing_platform_features.h"
#include "features/billing/models/billing_summary.h"
#include "features/billing/models/coupon_history.h"
#include "features/billing/models/payment_record.h"

#include "core/app_lifecycle.h"
#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AuthSessionController;
class BillingService;

// The state of the billing page: the summary, payments, features and coupon history of one
// account scope ("user:org"), committed together by the newest load for the scope still
// current; and the top-up flow from the amount to the checkout in the browser. Loads when
// someone signs in or the scope changes, when the language changes and when the application
// comes back to the foreground.
class BillingPageState : public QObject
{
    Q_OBJECT

public:
    // Both routes' dialogs give an amount as a JSON number of the kind typed and the trimmed
    // coupon code.
    using TopupRequest = CreditTopupRequest;
    // Opens the route's dialog and completes with its request, or none when cancelled.
    using TopupDialog = std::function<QCoro::Task<std::optional<TopupRequest>>(bool creditPack)>;
    // Hands the checkout to the browser; false when the desktop refused it.
    using OpenCheckout = std::function<QCoro::Task<bool>(const QUrl &url)>;

    enum class TopupFailure { urlMissing, cannotOpen, failed };
    Q_ENUM(TopupFailure)

    BillingPageState(AuthSessionController &session,
                     BillingService &service,
                     AppLifecycle &lifecycle,
                     QObject *parent = nullptr);

    // "user:org" with the current, else the personal organisation; none signed out.
    std::optional<QString> currentScope() const;
    bool isSignedIn() const;
    bool isLoading() const { return m_loading; }
    bool isTopupInProgress() const { return m_topupInProgress; }
    const std::optional<BillingSummary> &summary() const { return m_summary; }
    bool isCreditPack() const { return m_summary && m_summary->creditPackRoute; }
    const QList<PaymentRecord> &payments() const { return m_payments; }
    bool paymentsFailed() const { return m_paymentsFailed; }
    const CouponHistory &couponHistory() const { return m_coupons; }
    bool couponsFailed() const { return m_couponsFailed; }
    const BillingPlatformFeatures &features() const { return m_features; }
    // The server's message of a failed summary; an empty text stands for the page's own one.
    const std::optional<QString> &errorMessage() const { return m_error; }
    const std::optional<QString> &loadedScope() const { return m_loadedScope; }

    // The page's language: "zh" for Chinese, "en" otherwise. A change loads while signed in;
    // the first call gives the first load.
    void setLanguage(const QString &languageCode);
    QCoro::Task<> load();
    // The whole top-up flow; returns when it ends, and reports failures through
    // topupFailed().
    QCoro::Task<> openTopup(TopupDialog dialog, OpenCheckout openCheckout);

Q_SIGNALS:
    void changed();
    void topupFailed(BillingPageState::TopupFailure failure);

private:
    void handleAuthChanged();
    void clearData();

    AuthSessionController &m_session;
    BillingService &m_service;
    bool m_loading = false;
    bool m_topupInProgress = false;
    std::optional<BillingSummary> m_summary;
    QList<PaymentRecord> m_payments;
    bool m_paymentsFailed = false;
    CouponHistory m_coupons;
    bool m_couponsFailed = false;
    BillingPlatformFeatures m_features;
    std::optional<QString> m_error;
    std::optional<QString> m_loadedScope;
    std::optional<QString> m_loadingScope;
    std::optional<QString> m_language;
    quint64 m_requestCounter = 0;
    TaskOwner m_tasks;
};
