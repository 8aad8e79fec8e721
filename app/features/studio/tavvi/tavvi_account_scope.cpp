/*
 * Takes both ids from the session at the moment of the call, so a scope never follows later
 * changes.
 */
#include "features/studio/tavvi/tavvi_account_scope.h"

#include "core/api/api_session.h"

#include <utility>

TavviAccountScope::TavviAccountScope(QString userId, QString orgId)
    : m_userId(std::move(userId)), m_orgId(std::move(orgId))
{}

TavviAccountScope TavviAccountScope::of(const ApiSession &session)
{
    return TavviAccountScope(session.userId(), session.effectiveOrgId());
}
