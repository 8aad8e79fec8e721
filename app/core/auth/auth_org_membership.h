#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// An organisation the user belongs to.
struct AuthOrganization
{
    QString name;
    // "personal" for the user's own workspace, "organization" for a shared one.
    QString accountType;
    std::optional<QString> slug;

    static AuthOrganization fromJson(const Json &json);
    bool operator==(const AuthOrganization &) const = default;
};

// The user's membership of one organisation.
struct AuthOrgMembership
{
    QString orgId;
    QString role;
    AuthOrganization organization;

    static AuthOrgMembership fromJson(const Json &json);
    bool operator==(const AuthOrgMembership &) const = default;
};
