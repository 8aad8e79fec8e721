/*
 * Keeps secrets in the desktop's secret service through QtKeychain, or in a map in memory when
 * there is none. Each operation first probes for the service, then runs a job through run, which
 * turns the job's finished signal into something a coroutine can await. A missing backend switches
 * the store to memory and the same operation carries on there; other errors are thrown. The switch
 * is one way: no method here goes back to the keychain.
 */
#include "core/auth/keychain_secure_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "core/async_wakeup.h"
#include "core/debug_printer.h"

#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

// What is copied out of a job before it deletes itself. The text is filled for read jobs only.
struct KeychainSecureStore::Outcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service))
{}

KeychainSecureStore::~KeychainSecureStore() = default;

// Starts the job and suspends until it finishes or the time-out passes, whichever is first. Errors
// of the job are returned for the caller to sort out; only a time-out throws. Without a timeout
// the wait lasts as long as the job does.
QCoro::Task<KeychainSecureStore::Outcome>
KeychainSecureStore::run(QKeychain::Job *job, std::optional<std::chrono::milliseconds> timeout)
{
    // Without this QtKeychain falls back to a plain settings file when the secret service
    // fails; nothing secret may ever land there.
    job->setInsecureFallback(false);
    // The job deletes itself after finished(); everything is copied out in the slot, so a
    // job left running after a time-out cleans up after itself.
    job->setAutoDelete(true);

    AsyncWakeup wakeup;
    std::optional<Outcome> outcome;
    bool timedOut = false;
    // Both connections have the wakeup as context: they die with this frame, so a job that
    // finishes after a time-out touches nothing here.
    QObject::connect(job, &QKeychain::Job::finished, &wakeup, [&](QKeychain::Job *finished) {
        Outcome result{finished->error(), finished->errorString(), {}};
        if (auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            result.text = readJob->textData();
        // Set before the wake, since the waiting loop looks at the outcome when it resumes.
        outcome = std::move(result);
        wakeup.wake();
    });
    if (timeout) {
        QTimer::singleShot(*timeout, &wakeup, [&] {
            timedOut = true;
            wakeup.wake();
        });
    }
    // Started only after the connections are made, so that the finished signal cannot be missed.
    job->start();
    while (!outcome && !timedOut)
        co_await wakeup.wait();

    // An outcome wins over a time-out when both have arrived by now. Getting past here without one
    // means the timer fired, so timeout holds a value.
    if (!outcome) {
        throw SecureStoreException(QStringLiteral("The secret service did not answer within %1 ms.")
                                       .arg(timeout->count()));
    }
    co_return std::move(*outcome);
}

void KeychainSecureStore::checkSecretService()
{
    if (m_serviceChecked)
        return;
    // Set before the probing, so that every way out below counts as checked and later operations
    // skip the D-Bus calls.
    m_serviceChecked = true;
    // KDE sessions go to KWallet, which QtKeychain finds on its own.
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(u"KDE", Qt::CaseInsensitive))
        return;
    // Without a secret service QtKeychain reports a D-Bus failure rather than "no backend";
    // both mean there is nowhere to keep the session safely.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallBackToMemory(QStringLiteral("no D-Bus session bus"));
        return;
    }
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    QDBusConnectionInterface *interface = bus.interface();
    // Nothing can be asked without the interface, so the keychain stays in use; a job that reports
    // no backend can still switch to memory later.
    if (!interface)
        return;
    const QDBusReply<bool> registered = interface->isServiceRegistered(secrets);
    const QDBusReply<QStringList> activatable = interface->activatableServiceNames();
    // A service that is not running but that D-Bus can start on demand counts as present. A failed
    // reply counts as a no, so two failed replies lead to memory.
    const bool present = (registered.isValid() && registered.value()) ||
                         (activatable.isValid() && activatable.value().contains(secrets));
    if (!present)
        fallBackToMemory(QStringLiteral("no org.freedesktop.secrets service"));
}

void KeychainSecureStore::fallBackToMemory(const QString &reason)
{
    // Operations that overlap may each find the backend missing; only the first one switches and
    // prints its reason.
    if (m_inMemory)
        return;
    m_inMemory = true;
    debugPrint(QStringLiteral("[secure-store] no secret service (%1); the session is kept in "
                              "memory for this run")
                   .arg(reason));
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    checkSecretService();
    if (!m_inMemory) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        // A read can be given up at the limit without harm to what is stored, unlike a write or a
        // removal.
        const std::optional<std::chrono::milliseconds> limit = m_readTimeout;
        const Outcome outcome = co_await run(job, limit);
        switch (outcome.error) {
        case QKeychain::NoError:
            // An entry that exists but is empty comes back as an empty string, not as none.
            co_return outcome.text;
        case QKeychain::EntryNotFound:
            co_return std::nullopt;
        case QKeychain::NoBackendAvailable:
            fallBackToMemory(outcome.errorString);
            // Leaves the switch and goes on to the map below, so the caller gets an answer instead
            // of an error.
            break;
        default:
            throw SecureStoreException(QStringLiteral("Reading from the secret service failed: %1")
                                           .arg(outcome.errorString));
        }
    }
    // Holds only what was written since the switch to memory; right after it, a read finds none.
    const auto found = m_memory.constFind(key);
    co_return found == m_memory.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    checkSecretService();
    if (!m_inMemory) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        // No limit on purpose of order: a job given up on keeps running, so its value could still
        // land after the caller was told of a failure and had written something newer.
        const std::optional<std::chrono::milliseconds> noLimit;
        const Outcome outcome = co_await run(job, noLimit);
        switch (outcome.error) {
        case QKeychain::NoError:
            co_return;
        case QKeychain::NoBackendAvailable:
            fallBackToMemory(outcome.errorString);
            break;
        default:
            throw SecureStoreException(QStringLiteral("Writing to the secret service failed: %1")
                                           .arg(outcome.errorString));
        }
    }
    // Reached only in memory mode, including when this very write found no backend, so the value
    // is not lost for this run.
    m_memory.insert(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    checkSecretService();
    if (!m_inMemory) {
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        // Unlimited for the same reason as a write: a late removal could delete a newer value.
        const std::optional<std::chrono::milliseconds> noLimit;
        const Outcome outcome = co_await run(job, noLimit);
        switch (outcome.error) {
        case QKeychain::NoError:
        // Removing a key that is not there counts as done, which makes the removal repeatable.
        case QKeychain::EntryNotFound:
            co_return;
        case QKeychain::NoBackendAvailable:
            fallBackToMemory(outcome.errorString);
            break;
        default:
            throw SecureStoreException(QStringLiteral("Removing from the secret service failed: %1")
                                           .arg(outcome.errorString));
        }
    }
    m_memory.remove(key);
}
