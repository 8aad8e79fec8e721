#pragma once

#include "features/account/account_deletion_records.h"

#include <QDateTime>
#include <QString>

#include <optional>

class AppStrings;

// The texts the account deletion page derives from statuses, blockers, instants and errors.
namespace AccountDeletionFormat {

QString statusLabel(const AppStrings &strings, AccountDeletionStatus status);
// The sole-administrator text for that code; "scope: code" or the code itself otherwise.
QString blockerLabel(const AppStrings &strings, const AccountDeletionIssue &blocker);
// The instant in local time: a medium date of the language, a blank, the short time.
QString formatDateTime(const AppStrings &strings, const QDateTime &moment);
// The statuses a request can still be cancelled in.
bool canCancel(AccountDeletionStatus status);
// "error" as a text, else "error"."code", else "code"; none otherwise.
std::optional<QString> apiErrorCode(const Json &errorBody);

} // namespace AccountDeletionFormat
