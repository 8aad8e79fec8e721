#include "dev_service/auth.h"

#include "dev_service/bearer_claims.h"
#include "dev_service_fixtures.h"
#include "fake_service.h"

using Json = nlohmann::ordered_json;

namespace {

Json membership(const std::string &orgId,
                const std::string &role,
                const std::string &name,
                const std::string &accountType)
{
    Json organization = {{"name", name}, {"account_type", accountType}};
    if (accountType != "personal")
        organization["slug"] = orgId.substr(orgId.find('-') + 1);
    return {{"org_id", orgId}, {"role", role}, {"organization", organization}};
}

// The personal workspace comes first and is the one a sign-in chooses, so the demo account
// starts where any other account does; the teams show in the organisation menu.
Json organizationsOf(const std::string &userId, const std::string &email)
{
    Json organizations =
        Json::array({membership("personal-" + userId, "owner", "Personal workspace", "personal")});
    if (QString::fromStdString(email).compare(DevServiceDemo::kEmail, Qt::CaseInsensitive) == 0) {
        organizations.push_back(
            membership("org-kestrel-team", "admin", "Kestrel Team", "organization"));
        organizations.push_back(
            membership("org-harbor-studio", "member", "Harbor Studio", "organization"));
    }
    return organizations;
}

} // namespace

void registerAuthDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    // A profile fixture of the area's own wins over the one made from the token.
    if (fixtures.find(u"GET", u"/api/auth/profile"))
        return;
    // Made from the token, so an account registered while the service runs can sign in as
    // well as the demo account.
    service.route("GET", "/api/auth/profile", [](const RecordedRequest &request) {
        const std::string userId = bearerClaim(request, "sub");
        const std::string email = bearerClaim(request, "email");
        if (userId.empty())
            return FakeResponse::json({{"message", "Login required"}}, 401);
        const std::string name = email.substr(0, email.find('@'));
        return FakeResponse::json(
            {{"user", {{"id", userId}, {"email", email}, {"displayName", name}}},
             {"organizations", organizationsOf(userId, email)}});
    });
}
