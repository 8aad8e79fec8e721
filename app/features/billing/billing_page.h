#pragma once

#include "features/billing/billing_page_state.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppClock;
class AuthSessionController;
class BillingPaymentList;
class BillingService;
class PullToRefresh;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// The billing centre of the current organisation: the balance with the top-up button, the
// credit lots, and the payment and coupon history. Opened from the settings panel, and by
// screens that learn credits are required, with a prompt on top.
class BillingPage : public QWidget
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
    enum class Body { none, login, progress, error, empty, content };

    void syncLanguage();
    void refresh();
    void showBody(Body body);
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
    Body m_body = Body::none;
    QWidget *m_host = nullptr;
    QVBoxLayout *m_hostLayout = nullptr;
    QPointer<QWidget> m_current;
    QProgressBar *m_topupBar = nullptr;
    PullToRefresh *m_pull = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_column;
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { syncLanguage(); },
                                               [this] {
                                                   m_body = Body::none;
                                                   refresh();
                                               })};
};
