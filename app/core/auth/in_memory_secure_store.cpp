/*
 * Keeps values in a hash and logs how each operation ended. Writes and removals fix their outcome
 * first, then wait in pendWrite, and only then change the hash and the log, so a read made during
 * the delay still sees the old value.
 */
#include "core/auth/in_memory_secure_store.h"

#include "core/async_wakeup.h"

#include <QTimer>

QCoro::Task<> InMemorySecureStore::pendWrite()
{
    if (m_writeDelay.count() <= 0)
        co_return;
    AsyncWakeup wakeup;
    bool elapsed = false;
    // The wakeup is the timer's context, so the callback, which refers to locals of this frame,
    // cannot run once the frame is gone.
    QTimer::singleShot(m_writeDelay, &wakeup, [&] {
        elapsed = true;
        wakeup.wake();
    });
    // The flag, not the wakeup, decides when the wait is over.
    while (!elapsed)
        co_await wakeup.wait();
}

std::optional<QString> InMemorySecureStore::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    return found == m_values.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key)
{
    if (m_readsFail) {
        m_log.append(QStringLiteral("read %1 failed").arg(key));
        throw SecureStoreException(QStringLiteral("The collection is locked."));
    }
    m_log.append(QStringLiteral("read %1").arg(key));
    co_return value(key);
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value)
{
    // Copied before the wait, as the switch may be flipped while this write is pending.
    const bool fail = m_writesFail;
    co_await pendWrite();
    if (fail) {
        m_log.append(QStringLiteral("write %1 %2 failed").arg(key, value));
        throw SecureStoreException(QStringLiteral("The secret service refused the write."));
    }
    m_values.insert(key, value);
    m_log.append(QStringLiteral("write %1 %2").arg(key, value));
}

QCoro::Task<> InMemorySecureStore::remove(QString key)
{
    const bool fail = m_writesFail;
    co_await pendWrite();
    if (fail) {
        m_log.append(QStringLiteral("remove %1 failed").arg(key));
        throw SecureStoreException(QStringLiteral("The secret service refused the removal."));
    }
    m_values.remove(key);
    m_log.append(QStringLiteral("remove %1").arg(key));
}
