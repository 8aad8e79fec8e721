/*
 * Supplies the bodies of the BillingTexts methods. The text list is included once under two
 * macros: plain rows become member functions, while rows with values stay rows that the methods
 * below hand to fill() together with their values.
 */
#include "features/billing/texts/billing_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(BillingTexts, name, english, chinese)
// This macro gets no parameter names, so it cannot write the method itself; each row with values
// needs a hand-written one below.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/billing/texts/billing_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString BillingTexts::topupTierOption(const QString &minUsd,
                                      const QString &maxUsd,
                                      const QString &bonusPct) const
{
    // Values are passed in parameter order, and the row's text relies on that order in both
    // languages.
    return fill(AreaTextRow::topupTierOption, minUsd, maxUsd, bonusPct);
}

QString BillingTexts::topupTierDescription(const QString &paidDays, const QString &bonusDays) const
{
    return fill(AreaTextRow::topupTierDescription, paidDays, bonusDays);
}

QString BillingTexts::topupEstimate(const QString &issuedPoints) const
{
    return fill(AreaTextRow::topupEstimate, issuedPoints);
}

QString BillingTexts::topupPaidLine(const QString &basePoints, const QString &expiry) const
{
    return fill(AreaTextRow::topupPaidLine, basePoints, expiry);
}

QString BillingTexts::topupBonusLine(const QString &bonusPoints, const QString &expiry) const
{
    // The row name is the only link to the text, so a copied method must change it too.
    return fill(AreaTextRow::topupBonusLine, bonusPoints, expiry);
}

QString BillingTexts::creditLotsDebt(const QString &amount) const
{
    return fill(AreaTextRow::creditLotsDebt, amount);
}

QString BillingTexts::creditLotsAmount(const QString &credits) const
{
    return fill(AreaTextRow::creditLotsAmount, credits);
}

QString BillingTexts::creditLotsValidUntil(const QString &date) const
{
    return fill(AreaTextRow::creditLotsValidUntil, date);
}

QString BillingTexts::creditLotsPaidLine(const QString &amount, const QString &expiry) const
{
    return fill(AreaTextRow::creditLotsPaidLine, amount, expiry);
}

QString BillingTexts::creditLotsBonusLine(const QString &amount, const QString &expiry) const
{
    return fill(AreaTextRow::creditLotsBonusLine, amount, expiry);
}
