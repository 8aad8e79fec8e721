/*
 * Joins the user id and the organisation id into one key that can be compared, such as "u1:o2".
 */
#include "features/developer/support/support_identity.h"

#include "core/api/api_session.h"

QString supportIdentity(const ApiSession &session)
{
    const QString user = session.userId();
    const QString organisation = session.effectiveOrgId();
    if (user.isEmpty() || organisation.isEmpty())
        return {};
    return user + u':' + organisation;
}
