#pragma once

#include "platform/scope_follower.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The classic top-up dialog of the standard route: a preset or a typed amount from 5 to
// 10,000 US dollars in steps of 5, and an optional coupon code. Pops a CreditTopupRequest
// on "Continue to payment" and nothing on "Cancel". Open it with
// showAppDialog<CreditTopupRequest>.
class BillingTopupDialog : public QWidget
{
    Q_OBJECT

public:
    BillingTopupDialog(double creditsPerUsd, bool couponsEnabled, QWidget *parent = nullptr);

    double amount() const { return m_amount; }

private:
    void setupContent();
    void refresh();
    void setAmountText(const QString &text);
    void continueToPayment();

    double m_creditsPerUsd;
    bool m_couponsEnabled;
    double m_amount;
    QLabel *m_title = nullptr;
    QLabel *m_intro = nullptr;
    QList<QPushButton *> m_presets;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amountField = nullptr;
    QLabel *m_amountError = nullptr;
    QLabel *m_rate = nullptr;
    QLabel *m_couponLabel = nullptr;
    QLineEdit *m_coupon = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_continue = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
