#pragma once

#include "features/account/account_deletion_heading_icon.h"
#include "features/account/account_deletion_records.h"

#include <QString>

#include <functional>
#include <optional>

class AccountDeletionSectionCard;
class AppStrings;
class QLabel;
class QPushButton;
class QWidget;

// The explaining cards of the account deletion page, built in the language given. They hold no
// state and call nothing: actions come in as callbacks. Colours come from the theme when they
// paint, so a change of theme needs no rebuild; a change of language does.
namespace AccountDeletionCards {

using Glyph = AccountDeletionHeadingIcon::Glyph;
using Role = AccountDeletionHeadingIcon::Role;

// The icon, 12 of space, the title and the optional subtitle 4 below it.
QWidget *heading(Glyph glyph,
                 Role role,
                 const QString &title,
                 const std::optional<QString> &subtitle = std::nullopt);
// A flat button for a card's action, aligned to the start.
QPushButton *textButton(const QString &name, const QString &label, std::function<void()> action);

AccountDeletionSectionCard *irreversibleNotice(const AppStrings &strings);
// Without a store action there is no store button.
AccountDeletionSectionCard *billingSummary(const AppStrings &strings,
                                           const AccountDeletionBilling &billing,
                                           std::function<void()> storeAction);
AccountDeletionSectionCard *workspaceSummary(const AppStrings &strings,
                                             const AccountDeletionEligibility &eligibility);
AccountDeletionSectionCard *personalWorkspaces(const AppStrings &strings,
                                               const QList<AccountDeletionOrganization> &list);
AccountDeletionSectionCard *sharedOrganizations(const AppStrings &strings);
AccountDeletionSectionCard *retention(const AppStrings &strings, std::function<void()> privacy);
AccountDeletionSectionCard *blockers(const AppStrings &strings,
                                     const QList<AccountDeletionIssue> &blockers);

} // namespace AccountDeletionCards
