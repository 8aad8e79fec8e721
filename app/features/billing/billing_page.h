#pragma once

#include "features/billing/billing_page_state.h"
#include "features/billing/views/billing_area_page.h"

#include "platform/scope_follower.h"

#include <functional>
#include <optional>

class AppClock;
class AuthSessionController;
class BillingPaymentList;
class BillingService;
class QProgressBar;

// The billing centre of the current organisation: the balance with the top-up button, the
// credit lots, and the payment and coupon history. Opened from the settings panel, and by
// screens that learn credits are required, with a prompt on top.
class BillingPage : public BillingAreaPage
{
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 980;

    enum class HistoryTab { payments, coupons };

    BillingPage(AuthSessionController &session,
                BillingService &service,
                AppClock &clock,
                std::function<void(QWidget *origin)> openLogin,
                bool balanceRequired = false,
                std::optional<QString> balanceRequiredMessage = std::nullopt,
                QWidget *parent = nullptr);
    ~BillingPage() override;

    BillingPageState &state() { return *m_state; }
    HistoryTab historyTab() const { return m_tab; }
    BillingPaymentList *paymentList() const;
    // Opens a payment's invoice or receipt; only http and https addresses with a host open,
    // anything else (a file, a script, another application's scheme) shows the toast.
    void openPaymentLink(const QString &link);
    void startTopup();

private:
    void syncLanguage();
    void refresh();
    void showBody(State state);
    QWidget *centredView(const QString &name,
                         const QString &message,
                         const QString &button,
                         std::function<void()> action);
    QWidget *contentColumn();
    QWidget *balanceRequiredPrompt();
    QWidget *inlineError();
    QWidget *balanceCard();
    QWidget *historySelector();
    QWidget *paymentsCard();
    QWidget *couponsCard();
    void showMessage(const QString &message);

    BillingPageState *m_state = nullptr;
    BillingService &m_service;
    AppClock &m_clock;
    std::function<void(QWidget *origin)> m_openLogin;
    bool m_balanceRequired = false;
    std::optional<QString> m_balanceRequiredMessage;
    HistoryTab m_tab = HistoryTab::payments;
    QProgressBar *m_topupBar = nullptr;
    QPointer<QWidget> m_column;
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { syncLanguage(); },
                                               [this] {
                                                   body()->invalidate();
                                                   refresh();
                                               })};
};
