#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class AppStrings;
class ReferralTexts;
struct ReferralInviteSummary;
struct ReferralPosterCopy;
struct ReferralSummary;

// How the rewards page writes its numbers, dates and labels.
namespace ReferralFormat {

// "," before every group of three digits from the right; a minus sign stays in front.
QString formatInteger(qint64 value);
// "No cap" for none, else the grouped credits and the unit.
QString creditsLabel(const AppStrings &strings, std::optional<qint64> credits);
// "-" for none, else the local date as yyyy-MM-dd.
QString dateLabel(const std::optional<QDateTime> &moment);
// The digits when whole, else two decimals without trailing zeros; then "%".
QString percentText(double value);
// A share of 0 to 1 as a whole percentage, halves away from zero: "25%".
QString sharePercent(double share);
// The label of an invite's status; "Processing" first for a pending reward with no points.
QString statusLabel(const ReferralTexts &texts, const ReferralInviteSummary &invite);
// "referral-", the cleaned code and "-poster.png".
QString posterFileName(const QString &code);
// The poster's texts in the table's language, with the referred offer as its value.
ReferralPosterCopy posterCopy(const AppStrings &strings, const ReferralSummary &summary);

} // namespace ReferralFormat
