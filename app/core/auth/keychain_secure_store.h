#pragma once

#include "core/auth/secure_store.h"

#include <QHash>

#include <chrono>

namespace QKeychain {
class Job;
}

// The system's secret service through QtKeychain (Secret Service on Linux, the Keychain on
// macOS), all items under one service name. Where no secret service exists at all, values
// are kept in memory for the rest of the run; they are never written in the clear. Every
// other failure is a SecureStoreException. Reads give up after readTimeout(), so a pending
// unlock prompt cannot hold up whoever waits for them.
class KeychainSecureStore : public SecureStore
{
public:
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{5000};

    explicit KeychainSecureStore(QString service = QStringLiteral("kestrin"));
    ~KeychainSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QString &service() const { return m_service; }
    std::chrono::milliseconds readTimeout() const { return m_readTimeout; }
    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }
    // True once the system was found to have no secret service.
    bool isInMemory() const { return m_inMemory; }

private:
    // Once per run, before the first job: is there a secret service at all?
    void checkSecretService();
    struct Outcome;

    QCoro::Task<Outcome> run(QKeychain::Job *job, std::optional<std::chrono::milliseconds> timeout);
    void fallBackToMemory(const QString &reason);

    QString m_service;
    std::chrono::milliseconds m_readTimeout = kDefaultReadTimeout;
    bool m_inMemory = false;
    bool m_serviceChecked = false;
    QHash<QString, QString> m_memory;
};
