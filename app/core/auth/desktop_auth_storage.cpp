#include "core/auth/desktop_auth_storage.h"

#include "core/auth/secure_store.h"

#include "core/debug_printer.h"
#include "core/preferences.h"

#include <QCryptographicHash>
#include <QUrl>

namespace {

QCoro::Task<> completed()
{
    co_return;
}

QCoro::Task<> ignoringFailure(SharedTask<void> write)
{
    try {
        co_await write;
    } catch (...) {
        // The write's own caller sees the failure; the next write starts regardless.
    }
}

} // namespace

DesktopAuthStorage::DesktopAuthStorage(QString authUrl,
                                       SecureStore &secureStore,
                                       Preferences &preferences)
    : m_secureStore(secureStore)
    , m_preferences(preferences)
    , m_itemName(itemName(authUrl))
    , m_legacyKey(legacyKey(authUrl))
    , m_writeTail(completed())
{}

DesktopAuthStorage::~DesktopAuthStorage() = default;

QString DesktopAuthStorage::itemName(const QString &authUrl)
{
    const QByteArray digest =
        QCryptographicHash::hash(authUrl.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("kestrin.auth.") + QString::fromLatin1(digest.toHex());
}

QString DesktopAuthStorage::legacyKey(const QString &authUrl)
{
    const QString host = QUrl(authUrl).host();
    return QStringLiteral("sb-") + host.section(QLatin1Char('.'), 0, 0) +
           QStringLiteral("-auth-token");
}

QCoro::Task<> DesktopAuthStorage::initialize()
{
    // The legacy entry lives in the preferences, which are open already.
    std::optional<QString> item;
    try {
        item = co_await m_secureStore.read(m_itemName);
    } catch (const SecureStoreException &error) {
        // Whatever the item holds stays for a later run that can read it; migrating the
        // legacy entry over it could replace a newer session with an older one.
        m_itemUnreadable = true;
        debugPrint(QStringLiteral("[auth-storage] stored session unreadable, starting signed "
                                  "out: %1")
                       .arg(error.message()));
        co_return;
    }

    if (item) {
        m_preferences.remove(m_legacyKey);
        co_return;
    }
    const std::optional<QString> legacy = m_preferences.string(m_legacyKey);
    if (legacy)
        co_await persistSession(*legacy);
}

QCoro::Task<bool> DesktopAuthStorage::hasAccessToken()
{
    const std::optional<QString> session = co_await accessToken();
    co_return session.has_value();
}

QCoro::Task<std::optional<QString>> DesktopAuthStorage::accessToken()
{
    co_await m_writeTail;
    if (m_itemUnreadable)
        co_return std::nullopt;
    co_return co_await m_secureStore.read(m_itemName);
}

// Coroutine parameters here are always given values of their own type: g++ 12 destroys a
// by-value coroutine parameter twice when it was made by an implicit conversion.
QCoro::Task<> DesktopAuthStorage::persistSession(QString sessionJson)
{
    std::optional<QString> session(std::move(sessionJson));
    co_await writeInOrder(std::move(session));
}

QCoro::Task<> DesktopAuthStorage::removePersistedSession()
{
    std::optional<QString> none;
    co_await writeInOrder(std::move(none));
}

QCoro::Task<> DesktopAuthStorage::writeInOrder(std::optional<QString> session)
{
    const SharedTask<void> pending(writeAfter(m_writeTail, std::move(session)));
    m_writeTail = SharedTask<void>(ignoringFailure(pending));
    co_await pending;
}

QCoro::Task<> DesktopAuthStorage::writeAfter(SharedTask<void> previous,
                                             std::optional<QString> session)
{
    co_await previous;
    if (session)
        co_await m_secureStore.write(m_itemName, *session);
    else
        co_await m_secureStore.remove(m_itemName);
    m_itemUnreadable = false;
    m_preferences.remove(m_legacyKey);
}
