/*
 * Cancels once, setting the flag before the signal so slots see it.
 */
#include "cancel_token.h"

std::shared_ptr<CancelToken> CancelToken::create()
{
    return std::shared_ptr<CancelToken>(new CancelToken);
}

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}
