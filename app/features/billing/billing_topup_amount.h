#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

// The amount rules of the classic top-up dialog (the standard route): any amount from 5 to
// 10,000 US dollars in steps of 5, typed with digits and points only.
namespace BillingTopupAmount {

inline constexpr double kMinimum = 5;
inline constexpr double kMaximum = 10'000;
inline constexpr double kStep = 5;
inline constexpr double kInitial = 50;

// The preset chips, in US dollars.
QList<int> presets();
// text with every character but digits and "." removed.
QString filtered(const QString &text);
// The text read as a number; 0 when it does not read as one (two points, empty).
double valueOf(const QString &text);
bool isValid(double amount);
// The amount as the request sends it: an integer when typed without a point, else a real
// number ("10.0" goes out as 10.0).
Json requestAmount(const QString &text);
// A preset's label: "$" and the number without grouping.
QString presetLabel(int amount);

} // namespace BillingTopupAmount
