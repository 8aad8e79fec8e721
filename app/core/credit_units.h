#pragma once

#include <QString>

// The service accounts in US dollars; the application shows and edits credits, at a fixed
// 100 credits to the dollar. Every page that shows a price, a balance or a quota formats
// through here so the amounts read the same everywhere.

double creditsToUsd(double credits);
double usdToCredits(double usd);

// Credits for an input field: at most two fraction digits, no grouping, no unit.
QString editableCredits(double usd);

// Credits grouped with "," every three digits, with at most maximumFractionDigits (0 to
// 100) fraction digits and trailing zeros dropped, followed by a space and unitLabel when
// showUnit is set. An infinite or undefined amount reads "0", and an amount that rounds to
// zero never carries a minus sign.
QString formatCredits(double usd,
                      const QString &unitLabel,
                      int maximumFractionDigits = 2,
                      bool showUnit = true);
