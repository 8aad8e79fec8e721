#pragma once

#include "core/cancel_token.h"

#include <memory>

// The cancellation of one run (a turn, a preparation, a plugin command), shared by reference
// with every step of it. One-shot: once cancelled it stays cancelled. It follows a CancelToken,
// so a run started with a TaskOwner's token is cancelled (and its processes stopped) when the
// owner ends.
class DevelopmentRunCancellation
{
public:
    DevelopmentRunCancellation();
    // Cancelled with owner, e.g. TaskOwner::token().
    explicit DevelopmentRunCancellation(std::shared_ptr<CancelToken> owner);
    Q_DISABLE_COPY_MOVE(DevelopmentRunCancellation)

    void cancel();
    bool isCancelled() const { return m_token->isCancelled(); }
    // Throws the one DevelopmentRunInterrupted once cancelled.
    void check() const;

    // Emits cancelled() once; waits that race the run against its cancellation watch it.
    const std::shared_ptr<CancelToken> &token() const { return m_token; }

private:
    std::shared_ptr<CancelToken> m_token;
    std::shared_ptr<CancelToken> m_owner;
};
