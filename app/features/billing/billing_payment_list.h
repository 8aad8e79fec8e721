#pragma once

#include "features/billing/models/payment_record.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QWidget>

// The payments of the billing page, one painted row each. Every row has the same height, so a
// long history costs only the rows in view; the link of a row opens through linkActivated.
// The keyboard moves a current row (arrows, Home/End, Page Up/Down) and Enter/Space opens its
// link; screen readers see each row as a child of the list (BillingPaymentListAccessible).
class BillingPaymentList : public QWidget
{
    Q_OBJECT

public:
    explicit BillingPaymentList(QWidget *parent = nullptr);

    void setPayments(QList<PaymentRecord> payments);
    int count() const { return int(m_payments.size()); }
    int rowHeight() const { return m_rowHeight; }
    // The link a row's button opens: the invoice when present, else the receipt.
    static std::optional<QString> linkOf(const PaymentRecord &payment);
    // Where the row's link button is drawn, in list coordinates; empty without a link.
    QRect linkRect(int row) const;
    // Opens row's link as a press on its button does.
    void activateLink(int row);
    // The row the keyboard acts on; -1 while there is none.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    QRect rowRect(int row) const;
    // What a screen reader says for a row: date, title and amount.
    QString rowName(int row) const;
    // The label of the row's link button; empty without a link.
    QString linkText(int row) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QString &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restyle();
    int rowAt(int y) const;

    QList<PaymentRecord> m_payments;
    int m_currentRow = -1;
    int m_rowHeight = 0;
    int m_lineHeight = 0;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { restyle(); })};
};
