/*
 * Converts between the typed text of a top-up amount, its numeric value and the JSON sent, and
 * applies the range and step rules.
 */
#include "features/billing/billing_topup_amount.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace BillingTopupAmount {

QList<int> presets()
{
    return {50, 100, 200, 1000};
}

QString filtered(const QString &text)
{
    QString kept;
    for (const QChar character : text) {
        if ((character >= u'0' && character <= u'9') || character == u'.')
            kept += character;
    }
    return kept;
}

double valueOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

bool isValid(double amount)
{
    // 7 leaves a remainder of 2 and fails; both limits themselves pass.
    return amount >= kMinimum && amount <= kMaximum && std::fmod(amount, kStep) == 0;
}

Json requestAmount(const QString &text)
{
    const double value = valueOf(text);
    if (!text.contains(u'.') && value == std::trunc(value))
        return Json(qint64(value));
    return Json(value);
}

QString presetLabel(int amount)
{
    return u'$' + QString::number(amount);
}

} // namespace BillingTopupAmount
