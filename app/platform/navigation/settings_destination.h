#pragma once

// The places of the settings panel. The panel draws appearance, account, cache and sharing
// itself; the root supplies page builders for the others.
enum class SettingsDestination {
    appearance,
    help,
    billing,
    dashboard,
    usage,
    developer,
    account,
    memberQuotas,
    auditLog,
    referral,
    cache,
    sharing,
    accountDeletion,
    permissions,
    developerDocs,
};
