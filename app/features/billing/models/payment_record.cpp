/*
 * Reads one payment, taking several fields under either of two key spellings and nesting the
 * discount through PaymentDiscount.
 */
#include "features/billing/models/payment_record.h"

#include "features/billing/models/billing_read.h"

using namespace BillingRead;

using namespace JsonValueRead;

PaymentRecord PaymentRecord::fromJson(const Json &json)
{
    PaymentRecord payment;
    payment.id = text(member(json, "id"));
    payment.amount = numberOrZero(member(json, "amount"));
    payment.currency = text(member(json, "currency"));
    payment.created = dateValue(member(json, "created", "created_at"));
    payment.refunded = isTrue(member(json, "refunded"));
    payment.source = text(member(json, "source"));
    payment.ledgerKind = text(member(json, "ledgerKind", "ledger_kind"));
    payment.paymentMethod = text(member(json, "paymentMethod", "payment_method"));
    payment.paymentReference = text(member(json, "paymentReference", "payment_reference"));
    // The links are optional, unlike the plain texts above, so a payment without an invoice can be
    // told from one that has it.
    payment.invoiceUrl = optionalText(member(json, "invoiceUrl", "invoice_url"));
    payment.receiptUrl = optionalText(member(json, "receiptUrl", "receipt_url"));
    // A discount of another type is ignored rather than rejected, which keeps the rest of the
    // payment readable.
    if (const Json *discount = member(json, "discount"); discount && discount->is_object())
        payment.discount = PaymentDiscount::fromJson(*discount);
    return payment;
}
