#pragma once

#include <QString>

class AppStrings;
class ApiRequestException;

// A message of the rewards page, kept as its kind so that it follows a change of language.
struct ReferralPageMessage
{
    enum class Kind {
        // The text as it came: a server's or an exception's message.
        text,
        // A load: no active referral programme here (404, "referral_program_unavailable").
        programUnavailable,
        // A redemption: only an organisation administrator may redeem (403).
        adminRequired,
        // A redemption: nothing (or too little) to redeem (409).
        nothingToRedeem,
        // A redemption that failed without a message.
        redemptionFailed,
        // A redemption that went through: points redeemed.
        redeemed,
    };

    Kind kind = Kind::text;
    QString text;
    qint64 points = 0;

    QString toString(const AppStrings &strings) const;
    bool operator==(const ReferralPageMessage &) const = default;

    static ReferralPageMessage of(const QString &text) { return {Kind::text, text, 0}; }
    static ReferralPageMessage redeemedPoints(qint64 points)
    {
        return {Kind::redeemed, {}, points};
    }
    // A failed load: the unavailable programme by status or code, else the client's message.
    static ReferralPageMessage loadFailure(const ApiRequestException &error);
    // A failed redemption, first match wins: 403 or the admin code; 409 or a points code; the
    // message; the generic failure.
    static ReferralPageMessage redeemFailure(const ApiRequestException &error);
    // Any other exception's text, less a leading "Exception: ".
    static ReferralPageMessage otherFailure(const char *what);
};
