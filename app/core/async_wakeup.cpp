/*
 * Resumes a sleeping coroutine through a queued call, folding repeated wake-ups into one.
 */
#include "core/async_wakeup.h"

#include <QMetaObject>

AsyncWakeup::~AsyncWakeup() = default;

void AsyncWakeup::wake()
{
    if (m_resumeQueued)
        return;
    m_resumeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before resuming, since the coroutine may call wait() or wake() again at
            // once.
            m_resumeQueued = false;
            if (std::coroutine_handle<> handle = std::exchange(m_waiting, {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}
