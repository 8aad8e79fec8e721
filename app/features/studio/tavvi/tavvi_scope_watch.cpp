/*
 * Watches the account scope of a session and emits changed when it differs from the last look.
 * m_recorded keeps the scope from construction for validFor, while m_last moves along with
 * recheck.
 */
#include "features/studio/tavvi/tavvi_scope_watch.h"

#include "features/studio/shared/tavvi/tavvi_session.h"

#include "core/api/api_session.h"
#include "core/auth/auth_session_controller.h"

TavviScopeWatch::TavviScopeWatch(AuthSessionController &controller, QObject *parent)
    : TavviScopeWatch(controller, controller, parent)
{}

TavviScopeWatch::TavviScopeWatch(const ApiSession &session, QObject &notifier, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_notifier(&notifier)
    , m_recorded(TavviAccountScope::of(session))
    , m_last(m_recorded)
{
    connect(&notifier, SIGNAL(changed()), this, SLOT(recheck()));
}

TavviAccountScope TavviScopeWatch::current() const
{
    return m_notifier ? TavviAccountScope::of(*m_session) : TavviAccountScope();
}

bool TavviScopeWatch::validFor(const TavviSession &session) const
{
    const TavviAccountScope now = current();
    // The user must be the one recorded at construction, but the current orgId is compared with
    // the session's own.
    return now.userId() == m_recorded.userId() && now.orgId() == session.orgId;
}

void TavviScopeWatch::recheck()
{
    const TavviAccountScope now = current();
    if (now == m_last)
        return;
    // Stored before the signal, so a recheck from within a handler compares with the new scope.
    m_last = now;
    Q_EMIT changed();
}
