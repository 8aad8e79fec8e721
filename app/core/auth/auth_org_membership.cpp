/*
 * Reads an organisation and the user's membership of it from JSON, trying snake_case first and
 * camelCase second for the keys that come in both spellings.
 */
#include "core/auth/auth_org_membership.h"

namespace {

// The text under the first key, or under the second when the first is absent or null.
QString eitherText(const Json &json, std::string_view first, std::string_view second)
{
    const Json *value = JsonRead::find(json, first);
    if (!value || value->is_null())
        value = JsonRead::find(json, second);
    // A non-string gives empty text, and only an absent or null first value leads to the second
    // key: the number 5 under "org_id" gives "" even beside a valid "orgId".
    return value && value->is_string() ? JsonRead::toString(*value) : QString();
}

} // namespace

AuthOrganization AuthOrganization::fromJson(const Json &json)
{
    AuthOrganization organization;
    organization.name = JsonRead::string(json, "name");
    organization.accountType = eitherText(json, "account_type", "accountType");
    organization.slug = JsonRead::optionalString(json, "slug");
    return organization;
}

AuthOrgMembership AuthOrgMembership::fromJson(const Json &json)
{
    AuthOrgMembership membership;
    membership.orgId = eitherText(json, "org_id", "orgId");
    membership.role = JsonRead::string(json, "role");
    membership.organization = AuthOrganization::fromJson(JsonRead::object(json, "organization"));
    return membership;
}
