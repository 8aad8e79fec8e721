/*
 * Gives a run its own cancel token and, when there is an owner, passes the owner's cancellation on
 * to it. Cancelling the run leaves the owner untouched, and a null owner gives a run that only
 * cancel() can stop.
 */
#include "features/dev_agent/engine/development_run_cancellation.h"

#include "features/dev_agent/engine/development_run_interrupted.h"

#include <QObject>

DevelopmentRunCancellation::DevelopmentRunCancellation() : m_token(CancelToken::create())
{}

DevelopmentRunCancellation::DevelopmentRunCancellation(std::shared_ptr<CancelToken> owner)
    : m_token(CancelToken::create()), m_owner(std::move(owner))
{
    if (!m_owner)
        return;
    // An owner cancelled earlier will not signal again, so its state is taken over here.
    if (m_owner->isCancelled()) {
        m_token->cancel();
        return;
    }
    CancelToken *const token = m_token.get();
    QObject::connect(m_owner.get(), &CancelToken::cancelled, token, [token] {
        if (!token->isCancelled())
            token->cancel();
    });
}

void DevelopmentRunCancellation::cancel()
{
    if (!m_token->isCancelled())
        m_token->cancel();
}

void DevelopmentRunCancellation::check() const
{
    if (isCancelled())
        DevelopmentRunInterrupted::raise();
}
