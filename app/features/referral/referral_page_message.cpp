/*
 * Turns failed requests into a message kind and a kind into text in the current language. The
 * factories judge status code and payload code once, when the failure happens; toString runs
 * whenever the text is shown, so only server and exception texts stay in the language they came
 * in.
 */
#include "features/referral/referral_page_message.h"

#include "features/referral/referral_service.h"

#include "core/api/api_request_exception.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

QString ReferralPageMessage::toString(const AppStrings &strings) const
{
    switch (kind) {
    case Kind::text:
        return text;
    case Kind::programUnavailable:
        return strings.referralUnavailableTitle();
    case Kind::adminRequired:
        return strings.redeemAdminOnlyMessage();
    case Kind::nothingToRedeem:
        return strings.nothingToRedeemMessage();
    case Kind::redemptionFailed:
        return strings.redemptionFailedTitle();
    case Kind::redeemed:
        return strings.redeemedReferralCredits(points);
    }
    // Reached only by a value outside the enum, as each kind returns above.
    return text;
}

ReferralPageMessage ReferralPageMessage::loadFailure(const ApiRequestException &error)
{
    const std::optional<QString> code = ReferralService::payloadErrorCode(error.body());
    // Either sign is enough. A payload without a code leaves the optional empty, which equals no
    // string.
    if (error.statusCode() == 404 || code == u"referral_program_unavailable")
        return {Kind::programUnavailable, {}, 0};
    return of(error.message());
}

ReferralPageMessage ReferralPageMessage::redeemFailure(const ApiRequestException &error)
{
    const std::optional<QString> code = ReferralService::payloadErrorCode(error.body());
    // Tested first, so a 403 that carries a points code still reads as adminRequired.
    if (error.statusCode() == 403 || code == u"referral_redeem_admin_required")
        return {Kind::adminRequired, {}, 0};
    if (error.statusCode() == 409 || code == u"referral_redeem_no_available_points" ||
        code == u"referral_redeem_insufficient_points")
        return {Kind::nothingToRedeem, {}, 0};
    if (!error.message().isEmpty())
        return of(error.message());
    return {Kind::redemptionFailed, {}, 0};
}

ReferralPageMessage ReferralPageMessage::otherFailure(const char *what)
{
    QString text = QString::fromUtf8(what);
    // The prefix is 11 characters long: "Exception: timed out" becomes "timed out".
    if (text.startsWith(u"Exception: "))
        text = text.mid(11);
    return of(text);
}
