#pragma once

#include "core/auth/auth_session_store.h"

#include "core/shared_task.h"

class Preferences;
class SecureStore;

// The hosted authentication client's session, kept in the secure store under one item per
// authentication service URL. Sessions that earlier versions left in the preferences (the
// legacy entry) move into the secure store at the first start. Writes and removals run one
// after another in the order they were asked for, and a read waits for the writes asked for
// before it.
//
// When the item cannot be read at start-up (a locked collection, an error, no answer in
// time), the run starts signed out: the item is left as it is, nothing is migrated or
// removed, and reads report no session until this run writes or removes the item itself.
class DesktopAuthStorage : public AuthSessionStore
{
public:
    DesktopAuthStorage(QString authUrl, SecureStore &secureStore, Preferences &preferences);
    ~DesktopAuthStorage() override;

    // "kestrin.auth." and the lower-case hex SHA-256 of the URL text's UTF-8 bytes.
    static QString itemName(const QString &authUrl);
    // The preferences key of the legacy entry: "sb-", the first label of the URL's host,
    // "-auth-token".
    static QString legacyKey(const QString &authUrl);

    QCoro::Task<> initialize() override;
    QCoro::Task<bool> hasAccessToken() override;
    QCoro::Task<std::optional<QString>> accessToken() override;
    QCoro::Task<> persistSession(QString sessionJson) override;
    QCoro::Task<> removePersistedSession() override;

private:
    // Writes the session to the item, or removes the item when session is none, once every
    // earlier write has ended.
    QCoro::Task<> writeInOrder(std::optional<QString> session);
    QCoro::Task<> writeAfter(SharedTask<void> previous, std::optional<QString> session);

    SecureStore &m_secureStore;
    Preferences &m_preferences;
    QString m_itemName;
    QString m_legacyKey;
    // Completes when the last write asked for has ended; never fails.
    SharedTask<void> m_writeTail;
    bool m_itemUnreadable = false;
};
