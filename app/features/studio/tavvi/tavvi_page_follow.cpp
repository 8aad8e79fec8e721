/*
 * Records the signed-in user once, at construction, and forwards account and lifecycle changes to
 * the two callbacks until stop(). holds() compares the live account with that record, and still
 * answers after stop().
 */
#include "features/studio/tavvi/tavvi_page_follow.h"

#include "features/studio/tavvi/tavvi_scope_watch.h"

#include "core/auth/auth_session_controller.h"

TavviPageFollow::TavviPageFollow(AuthSessionController &auth,
                                 AppLifecycle &lifecycle,
                                 std::function<void()> onScope,
                                 std::function<void(AppLifecycle::State)> onLifecycle,
                                 QObject *parent)
    : QObject(parent), m_lifecycle(lifecycle), m_watch(new TavviScopeWatch(auth, this))
{
    // Without a user at the start m_userId stays unset, so holds() is false even if somebody signs
    // in later.
    const QString userId = m_watch->recorded().userId();
    if (!userId.isEmpty())
        m_userId = userId;
    connect(m_watch, &TavviScopeWatch::changed, this, std::move(onScope));
    connect(&lifecycle, &AppLifecycle::stateChanged, this, std::move(onLifecycle));
}

bool TavviPageFollow::holds(const QString &orgId) const
{
    if (!m_userId)
        return false;
    const TavviAccountScope now = m_watch->current();
    return now.userId() == *m_userId && now.orgId() == orgId;
}

void TavviPageFollow::stop()
{
    disconnect(m_watch, nullptr, this, nullptr);
    disconnect(&m_lifecycle, nullptr, this, nullptr);
}
