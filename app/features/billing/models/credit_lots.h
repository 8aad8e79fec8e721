#pragma once

#include "features/billing/models/credit_grant.h"
#include "features/billing/models/credit_lot.h"

#include "core/json.h"

#include <QList>

#include <optional>

// What is left of the organisation's grants and purchased lots, and the order they are
// spent in.
struct CreditLots
{
    std::optional<double> totalUsd;
    double debtPoints = 0;
    // Bonus credits before paid ones; every other order spends paid credits first.
    bool bonusFirst = false;
    QList<CreditGrant> grants;
    QList<CreditLot> lots;

    // Throws FormatException when "grants" or "lots" is neither a list nor null.
    static CreditLots fromJson(const Json &json);
};
