#pragma once

#include "features/billing/credit_topup_dialog_state.h"

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QWidget>

class AppClock;
class BillingService;
class BillingTexts;
class ModalSelectField;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The credit-pack top-up dialog: a tier, an amount within it, the server's estimate of the
// credits, an optional coupon code. Pops a CreditTopupRequest on "Continue to payment" and
// nothing on "Cancel". Open it with showAppDialog<CreditTopupRequest>.
class CreditTopupDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kContentWidth = 440;

    CreditTopupDialog(BillingService &service,
                      AppClock &clock,
                      bool couponsEnabled,
                      QWidget *parent = nullptr);

    CreditTopupDialogState &state() { return *m_state; }

    // A lifetime in days as the tier gives it; "∞" when absent or null.
    static QString lifetimeText(const Json *days);
    // The tier's option label and description in the language of texts.
    static QString tierLabel(const Json &tier, const BillingTexts &texts);
    static QString tierDescription(const Json &tier, const BillingTexts &texts);
    // A preview's date as the long date of the language, or "No fixed expiry".
    static QString expiryText(const Json *value, const BillingTexts &texts);

private:
    void refresh();
    void refreshTiers(const BillingTexts &texts);
    void refreshPreview(const BillingTexts &texts);
    void continueToPayment();

    CreditTopupDialogState *m_state = nullptr;
    bool m_couponsEnabled = false;
    QLabel *m_title = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_fields = nullptr;
    ModalSelectField *m_tier = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountError = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_noTiers = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_estimateGroup = nullptr;
    QLabel *m_estimate = nullptr;
    QLabel *m_paidLine = nullptr;
    QLabel *m_bonusLine = nullptr;
    QLabel *m_note = nullptr;
    QWidget *m_couponGroup = nullptr;
    QLabel *m_couponLabel = nullptr;
    QLineEdit *m_coupon = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_continue = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
