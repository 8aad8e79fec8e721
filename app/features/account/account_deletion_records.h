#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The records of an account deletion as the service sends them, read leniently: where two
// keys are read, the snake-case one counts only when the camel-case one is missing or null.

enum class AccountDeletionStatus {
    pendingEmailVerification,
    userActionRequired,
    adminReviewRequired,
    coolingOff,
    approved,
    processing,
    partiallyFailed,
    completed,
    completedWithRetention,
    canceled,
    expired,
    rejected,
    unknown,
};

// The member whose wire value equals value exactly; unknown for anything else.
AccountDeletionStatus accountDeletionStatusFromJson(const Json &value);
QString accountDeletionStatusWireValue(AccountDeletionStatus status);

enum class AccountDeletionOrganizationAction { transferAdmin, closeOrganization };

QString accountDeletionActionWireValue(AccountDeletionOrganizationAction action);

// A condition that must be resolved before a request can be made.
struct AccountDeletionIssue
{
    QString code;
    std::optional<QString> scopeName;

    static AccountDeletionIssue fromJson(const Json &json);
};

struct AccountDeletionBilling
{
    qint64 activeSubscriptions = 0;
    qint64 pastDueSubscriptions = 0;
    // The server's own formatting, shown unchanged.
    QString balanceUsd = QStringLiteral("0.0000");

    static AccountDeletionBilling fromJson(const Json &json);
};

struct AccountDeletionOrganization
{
    QString id;
    QString name;
    QString accountType = QStringLiteral("organization");
    QString role;

    static AccountDeletionOrganization fromJson(const Json &json);
};

// A member who can receive administrator access.
struct AccountDeletionTransferCandidate
{
    QString userId;
    QString displayName = QStringLiteral("Member");
    QString email;

    // The display name, with the e-mail in parentheses when there is one.
    QString label() const;

    static AccountDeletionTransferCandidate fromJson(const Json &json);
};

// An organisation the user administers, which needs a disposition.
struct AccountDeletionBusinessOrganization : AccountDeletionOrganization
{
    QList<AccountDeletionTransferCandidate> transferCandidates;

    static AccountDeletionBusinessOrganization fromJson(const Json &json);
};

struct AccountDeletionEligibility
{
    QList<AccountDeletionIssue> blockers;
    AccountDeletionBilling billing;
    QList<AccountDeletionOrganization> personalWorkspaces;
    QList<AccountDeletionBusinessOrganization> businessOrganizations;
    QList<AccountDeletionOrganization> sharedOrganizations;
    // Sent back unchanged with the request.
    QString policyVersion;

    // Shared organisations that are no business organisation; every entry counts, also two
    // with one id.
    qsizetype membershipOnlyOrganizationCount() const;

    static AccountDeletionEligibility fromJson(const Json &json);
};

struct AccountDeletionRequestSummary
{
    QString id;
    AccountDeletionStatus status = AccountDeletionStatus::unknown;
    std::optional<QDateTime> executeAfter;
    // The epoch when the server gives none.
    QDateTime deadlineAt;
    std::optional<QString> lastErrorCode;
    std::optional<QDateTime> verificationExpiresAt;

    static AccountDeletionRequestSummary fromJson(const Json &json);
};

struct AccountDeletionOverview
{
    AccountDeletionEligibility eligibility;
    std::optional<AccountDeletionRequestSummary> openRequest;
    QStringList oauthProviders;

    // The same eligibility and providers with another or no open request.
    AccountDeletionOverview
    withOpenRequest(std::optional<AccountDeletionRequestSummary> request) const;
};

struct AccountDeletionAcknowledgements
{
    bool irreversibleAfterProcessing = false;
    bool billingReviewed = false;
    bool retentionReviewed = false;
    bool personalWorkspaceReviewed = false;
    bool businessOrganizationsReviewed = false;

    Json toJson() const;
};

struct AccountDeletionOrganizationDisposition
{
    QString organizationId;
    AccountDeletionOrganizationAction action = AccountDeletionOrganizationAction::closeOrganization;
    // Only for a transfer; the key is left out otherwise.
    std::optional<QString> targetUserId;

    Json toJson() const;
};
