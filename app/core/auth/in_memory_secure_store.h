#pragma once

#include "core/auth/secure_store.h"

#include <QHash>
#include <QStringList>

#include <chrono>

// A secure store for tests: values in a map, with switches that make reads or writes fail
// and a delay that keeps writes pending for a while, so ordering and failure handling of
// its users can be shown. Removals count as writes.
class InMemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Looked at when an operation starts, so an operation already running keeps its outcome.
    void setReadsFail(bool fail) { m_readsFail = fail; }
    void setWritesFail(bool fail) { m_writesFail = fail; }
    // How long a write or removal stays pending before it completes (or fails).
    void setWriteDelay(std::chrono::milliseconds delay) { m_writeDelay = delay; }

    // The stored values, read and set directly, without counting as operations.
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }
    bool contains(const QString &key) const { return m_values.contains(key); }

    // Completed operations in order, as "read <key>", "write <key> <value>", "remove <key>";
    // failed ones are logged with " failed" appended.
    const QStringList &log() const { return m_log; }
    void clearLog() { m_log.clear(); }

private:
    QCoro::Task<> pendWrite();

    QHash<QString, QString> m_values;
    QStringList m_log;
    bool m_readsFail = false;
    bool m_writesFail = false;
    std::chrono::milliseconds m_writeDelay{0};
};
