/*
 * Turns deletion statuses, blockers, instants and error bodies into the texts or codes the page
 * works with. The functions keep no state and depend only on their arguments, apart from the local
 * time zone used by formatDateTime(). Unfamiliar input has a defined result: a general failure
 * text, the bare code, no cancellation, or no value.
 */
#include "features/account/account_deletion_format.h"

#include "core/strings/app_strings.h"
#include "features/account/account_texts.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace AccountDeletionFormat {

// Both completed statuses share one text. Rejected and unknown leave the switch and get the
// failure text, as would a value outside the enumeration.
QString statusLabel(const AppStrings &strings, AccountDeletionStatus status)
{
    const AccountTexts texts(strings);
    switch (status) {
    case AccountDeletionStatus::pendingEmailVerification:
        return texts.deletionStatusPendingEmail();
    case AccountDeletionStatus::userActionRequired:
        return texts.deletionStatusUserAction();
    case AccountDeletionStatus::adminReviewRequired:
        return texts.deletionStatusAdminReview();
    case AccountDeletionStatus::coolingOff:
        return texts.deletionStatusCoolingOff();
    case AccountDeletionStatus::approved:
        return texts.deletionStatusApproved();
    case AccountDeletionStatus::processing:
        return texts.deletionStatusProcessing();
    case AccountDeletionStatus::partiallyFailed:
        return texts.deletionStatusPartiallyFailed();
    case AccountDeletionStatus::completed:
    case AccountDeletionStatus::completedWithRetention:
        return texts.deletionStatusCompleted();
    case AccountDeletionStatus::canceled:
        return texts.deletionStatusCanceled();
    case AccountDeletionStatus::expired:
        return texts.deletionStatusExpired();
    case AccountDeletionStatus::rejected:
    case AccountDeletionStatus::unknown:
        break;
    }
    return texts.deletionStatusFailed();
}

QString blockerLabel(const AppStrings &strings, const AccountDeletionIssue &blocker)
{
    // This code has its own sentence with the organisation's name in it; a missing name goes in as
    // an empty text.
    if (blocker.code == u"sole_organization_admin")
        return strings.accountDeletionSoleAdminBlocker(blocker.scopeName.value_or(QString()));
    // Code "x" with scope name "Team" gives "Team: x"; with a missing or empty scope name it gives
    // "x", without a stray colon.
    if (blocker.scopeName && !blocker.scopeName->isEmpty())
        return *blocker.scopeName + u": "_s + blocker.code;
    return blocker.code;
}

QString formatDateTime(const AppStrings &strings, const QDateTime &moment)
{
    // QLocale has no medium date, so each language names its own pattern.
    const QLocale locale(strings.isChinese() ? QLocale::Chinese : QLocale::English,
                         strings.isChinese() ? QLocale::China : QLocale::UnitedStates);
    // Converting before splitting keeps date and time consistent: 23:30 UTC in a zone eight hours
    // ahead becomes 07:30 on the following day.
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), AccountTexts(strings).deletionDateFormat()) + u' ' +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// The default makes a newly added status impossible to cancel until it is listed here.
bool canCancel(AccountDeletionStatus status)
{
    switch (status) {
    case AccountDeletionStatus::pendingEmailVerification:
    case AccountDeletionStatus::userActionRequired:
    case AccountDeletionStatus::adminReviewRequired:
    case AccountDeletionStatus::coolingOff:
    case AccountDeletionStatus::approved:
        return true;
    default:
        return false;
    }
}

// The first match wins: {"error": "a", "code": "b"} gives "a", while {"error": {}, "code": "b"}
// finds no inner code and gives "b". Values that are not strings are passed over, and an empty
// string counts as found.
std::optional<QString> apiErrorCode(const Json &errorBody)
{
    if (!errorBody.is_object())
        return std::nullopt;
    const Json *error = JsonRead::find(errorBody, "error");
    if (error && error->is_string())
        return error->get<QString>();
    if (error && error->is_object()) {
        if (const Json *code = JsonRead::find(*error, "code"); code && code->is_string())
            return code->get<QString>();
    }
    if (const Json *code = JsonRead::find(errorBody, "code"); code && code->is_string())
        return code->get<QString>();
    return std::nullopt;
}

} // namespace AccountDeletionFormat
