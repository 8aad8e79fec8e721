#pragma once

#include "features/billing/models/payment_discount.h"

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One payment of the organisation, in its own currency.
struct PaymentRecord
{
    QString id;
    double amount = 0;
    QString currency;
    std::optional<QDateTime> created;
    bool refunded = false;
    // "stripe", "offline", "admin" or another source.
    QString source;
    QString ledgerKind;
    QString paymentMethod;
    QString paymentReference;
    std::optional<QString> invoiceUrl;
    std::optional<QString> receiptUrl;
    std::optional<PaymentDiscount> discount;

    // Camel-case keys first; the snake-case one only when the first is absent or null.
    static PaymentRecord fromJson(const Json &json);
};
