/*
 * Converts between the service's JSON and the account deletion records. Reading starts at the
 * eligibility and the request summary, whose fromJson functions build the nested records through
 * recordsOf and leave missing or mistyped fields to the defaults of the AccountDeletionRead
 * readers. Writing covers only what the user decides, the acknowledgements and the dispositions.
 * One table serves both directions of the status, so reading and writing cannot drift apart.
 */
#include "features/account/account_deletion_records.h"

#include "features/account/account_deletion_read.h"

#include <QSet>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;
using namespace AccountDeletionRead;

namespace {

// In the order they are compared.
constexpr std::array kStatusWireValues = {
    std::pair{AccountDeletionStatus::pendingEmailVerification, "pending_email_verification"},
    std::pair{AccountDeletionStatus::userActionRequired, "user_action_required"},
    std::pair{AccountDeletionStatus::adminReviewRequired, "admin_review_required"},
    std::pair{AccountDeletionStatus::coolingOff, "cooling_off"},
    std::pair{AccountDeletionStatus::approved, "approved"},
    std::pair{AccountDeletionStatus::processing, "processing"},
    std::pair{AccountDeletionStatus::partiallyFailed, "partially_failed"},
    std::pair{AccountDeletionStatus::completed, "completed"},
    std::pair{AccountDeletionStatus::completedWithRetention, "completed_with_retention"},
    std::pair{AccountDeletionStatus::canceled, "canceled"},
    std::pair{AccountDeletionStatus::expired, "expired"},
    std::pair{AccountDeletionStatus::rejected, "rejected"},
    std::pair{AccountDeletionStatus::unknown, "unknown"},
};

// Appends one record for each entry mapList yields, in that order and without merging equal ids.
// The list pointer is handed on unchecked, so it is nullptr when the key was absent.
template <typename T> QList<T> recordsOf(const Json *list)
{
    QList<T> records;
    for (const Json &entry : JsonValueRead::mapList(list))
        records.append(T::fromJson(entry));
    return records;
}

// Fills the fields shared by both organisation types. Taking the base by reference lets the
// business organisation pass itself in and add its candidates afterwards.
void readOrganization(AccountDeletionOrganization &organization, const Json &json)
{
    organization.id = stringValue(JsonRead::find(json, "id"));
    organization.name = stringValue(JsonRead::find(json, "name"));
    organization.accountType =
        stringValue(field(json, "accountType", "account_type"), u"organization"_s);
    organization.role = stringValue(JsonRead::find(json, "role"));
}

} // namespace

AccountDeletionStatus accountDeletionStatusFromJson(const Json &value)
{
    // get_ref throws on a value that is not a string, so the type is checked first.
    if (!value.is_string())
        return AccountDeletionStatus::unknown;
    const std::string &text = value.get_ref<const std::string &>();
    // The comparison is exact, without trimming or case folding: "approved" matches, "Approved"
    // ends as unknown.
    for (const auto &[status, wire] : kStatusWireValues) {
        if (text == wire)
            return status;
    }
    return AccountDeletionStatus::unknown;
}

QString accountDeletionStatusWireValue(AccountDeletionStatus status)
{
    for (const auto &[member, wire] : kStatusWireValues) {
        if (member == status)
            return QString::fromLatin1(wire);
    }
    // Reached only by a value outside the enum's members, since the table has a row for each of
    // them. A new status needs its row there, or it would be written as unknown.
    return u"unknown"_s;
}

QString accountDeletionActionWireValue(AccountDeletionOrganizationAction action)
{
    // Everything but transferAdmin is written as closing the organisation, so a further action
    // needs its own branch here before it is used.
    return action == AccountDeletionOrganizationAction::transferAdmin ? u"transfer_admin"_s
                                                                      : u"close_organization"_s;
}

AccountDeletionIssue AccountDeletionIssue::fromJson(const Json &json)
{
    return {.code = stringValue(JsonRead::find(json, "code")),
            .scopeName = nullableString(field(json, "scopeName", "scope_name"))};
}

AccountDeletionBilling AccountDeletionBilling::fromJson(const Json &json)
{
    // The counts also accept numeric texts, but the balance is taken only from a text, so that its
    // digits stay as sent; a JSON number there gives "0.0000".
    return {.activeSubscriptions =
                intValue(field(json, "activeSubscriptions", "active_subscriptions")),
            .pastDueSubscriptions =
                intValue(field(json, "pastDueSubscriptions", "past_due_subscriptions")),
            .balanceUsd = stringValue(field(json, "balanceUsd", "balance_usd"), u"0.0000"_s)};
}

AccountDeletionOrganization AccountDeletionOrganization::fromJson(const Json &json)
{
    AccountDeletionOrganization organization;
    readOrganization(organization, json);
    return organization;
}

QString AccountDeletionTransferCandidate::label() const
{
    return email.isEmpty() ? displayName : displayName + u" ("_s + email + u')';
}

AccountDeletionTransferCandidate AccountDeletionTransferCandidate::fromJson(const Json &json)
{
    // An entry without a usable id is kept with an empty userId, and a blank name becomes
    // "Member"; nothing is rejected at this point.
    return {.userId = stringValue(field(json, "userId", "user_id")),
            .displayName = stringValue(field(json, "displayName", "display_name"), u"Member"_s),
            .email = stringValue(JsonRead::find(json, "email"))};
}

AccountDeletionBusinessOrganization AccountDeletionBusinessOrganization::fromJson(const Json &json)
{
    AccountDeletionBusinessOrganization organization;
    readOrganization(organization, json);
    organization.transferCandidates = recordsOf<AccountDeletionTransferCandidate>(
        field(json, "transferCandidates", "transfer_candidates"));
    return organization;
}

qsizetype AccountDeletionEligibility::membershipOnlyOrganizationCount() const
{
    // The ids go into a set first, so each shared organisation needs one lookup. With business id
    // a and shared ids a, b, b the result is 2: a is excluded and both entries of b count.
    QSet<QString> business;
    for (const AccountDeletionBusinessOrganization &organization : businessOrganizations)
        business.insert(organization.id);
    return std::count_if(sharedOrganizations.cbegin(),
                         sharedOrganizations.cend(),
                         [&business](const AccountDeletionOrganization &organization) {
                             return !business.contains(organization.id);
                         });
}

AccountDeletionEligibility AccountDeletionEligibility::fromJson(const Json &json)
{
    // A missing or malformed billing object is replaced by an empty one, which makes the billing
    // reader return its defaults: no subscriptions and a balance of "0.0000".
    const Json *billing = JsonRead::find(json, "billing");
    // Designated initialisers have to follow the declaration order of the struct, so moving a
    // field there means moving it here too.
    return {
        .blockers = recordsOf<AccountDeletionIssue>(JsonRead::find(json, "blockers")),
        .billing = AccountDeletionBilling::fromJson(
            billing && billing->is_object() ? *billing : Json::object()),
        .personalWorkspaces = recordsOf<AccountDeletionOrganization>(
            field(json, "personalWorkspaces", "personal_workspaces")),
        .businessOrganizations = recordsOf<AccountDeletionBusinessOrganization>(
            field(json, "businessOrganizations", "business_organizations")),
        .sharedOrganizations = recordsOf<AccountDeletionOrganization>(
            field(json, "sharedOrganizations", "shared_organizations")),
        .policyVersion = stringValue(field(json, "policyVersion", "policy_version")),
    };
}

AccountDeletionRequestSummary AccountDeletionRequestSummary::fromJson(const Json &json)
{
    // The status reader takes a reference, so an absent key has to be handled before the call.
    // Absent, mistyped and unrecognised statuses all end as unknown.
    const Json *status = JsonRead::find(json, "status");
    // An absent executeAfter or verificationExpiresAt stays empty, whereas an absent deadlineAt
    // becomes the epoch. Code showing the deadline has to tell that 1970 value from a real date.
    return {
        .id = stringValue(JsonRead::find(json, "id")),
        .status = status ? accountDeletionStatusFromJson(*status) : AccountDeletionStatus::unknown,
        .executeAfter = nullableDateValue(field(json, "executeAfter", "execute_after")),
        .deadlineAt = dateValue(field(json, "deadlineAt", "deadline_at")),
        .lastErrorCode = nullableString(field(json, "lastErrorCode", "last_error_code")),
        .verificationExpiresAt =
            nullableDateValue(field(json, "verificationExpiresAt", "verification_expires_at")),
    };
}

AccountDeletionOverview
AccountDeletionOverview::withOpenRequest(std::optional<AccountDeletionRequestSummary> request) const
{
    // Works on a copy, so the overview it is called on keeps its own request. Passing nullopt
    // clears the request in the copy.
    AccountDeletionOverview overview = *this;
    overview.openRequest = std::move(request);
    return overview;
}

Json AccountDeletionAcknowledgements::toJson() const
{
    // These keys are camel-case although the body around them, built in
    // AccountDeletionService::requestBody, uses snake-case keys such as policy_version.
    return Json::object({{"irreversibleAfterProcessing", irreversibleAfterProcessing},
                         {"billingReviewed", billingReviewed},
                         {"retentionReviewed", retentionReviewed},
                         {"personalWorkspaceReviewed", personalWorkspaceReviewed},
                         {"businessOrganizationsReviewed", businessOrganizationsReviewed}});
}

Json AccountDeletionOrganizationDisposition::toJson() const
{
    Json json = Json::object(
        {{"organizationId", organizationId}, {"action", accountDeletionActionWireValue(action)}});
    // The target is written whenever it is set, whatever the action is. The caller therefore has
    // to leave it empty for an organisation that is to be closed.
    if (targetUserId)
        json["targetUserId"] = *targetUserId;
    return json;
}
