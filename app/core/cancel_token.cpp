/*
 * Creates shared tokens and cancels them once: the first reason stays, and the state is set before
 * cancelled() so that slots can read it.
 */
#include "core/cancel_token.h"

std::shared_ptr<CancelToken> CancelToken::create()
{
    return std::shared_ptr<CancelToken>(new CancelToken);
}

void CancelToken::cancel(const QString &reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_reason = reason;
    Q_EMIT cancelled();
}
