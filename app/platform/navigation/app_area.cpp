/*
 * Answers who may see an area and what the rail calls it. The role checks read the session's
 * current organisation on each call, so a switch of organisation counts at once.
 */
#include "platform/navigation/app_area.h"

#include "core/auth/auth_session_controller.h"

using namespace Qt::StringLiterals;

namespace {

// " Admin " becomes "admin"; without a current organisation the result is empty and matches no
// role.
QString normalizedRole(const AuthSessionController &session)
{
    const std::optional<AuthOrgMembership> current = session.currentOrg();
    return current ? current->role.trimmed().toLower() : QString();
}

} // namespace

bool appAreaRightsAllow(AppAreaRights rights, const AuthSessionController &session)
{
    switch (rights) {
    case AppAreaRights::anyone:
        return true;
    case AppAreaRights::organizationManager: {
        const std::optional<AuthOrgMembership> current = session.currentOrg();
        if (!current || current->organization.accountType != u"organization"_s)
            return false;
        const QString role = normalizedRole(session);
        return role == u"admin"_s || role == u"owner"_s;
    }
    // Any account type will do here, but an owner is refused: only admin passes.
    case AppAreaRights::memberQuotaManager:
        return normalizedRole(session) == u"admin"_s;
    }
    return false;
}

QString AppArea::railLabel(const AppStrings &strings) const
{
    // The rail's own label wins, then the title, then the bare id.
    if (rail && rail->label)
        return rail->label(strings);
    return title ? title(strings) : id;
}

bool AppArea::visibleTo(const AuthSessionController &session) const
{
    return !visible || visible(session);
}
