#pragma once

#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AuthSessionController;
class Preferences;

// The record of which visibility keys are hidden for the current account scope (service,
// user, organisation): the keys remembered on this device merged with the service's list of
// the user's reports, plus every key reported since. Until the service's list has been
// applied, and after a failed synchronisation, isHidden() counts everything as hidden.
// Emits changed() whenever what screens see may have changed.
class ReportedContentController : public QObject
{
    Q_OBJECT

public:
    using LoadRemote = std::function<QCoro::Task<QStringList>()>;

    // Follows session at once and on every change; with loadRemote also reloads whenever the
    // application returns to the foreground. The session and the store outlive this object.
    ReportedContentController(AuthSessionController &session,
                              QUrl apiBaseUrl,
                              Preferences &preferences,
                              LoadRemote loadRemote = {});
    ~ReportedContentController() override;

    // The scope key: SHA-256 (lower-case hex) of the JSON list [API base URL, user id or null,
    // organisation id or null].
    static QString scopeKeyFor(const QUrl &apiBaseUrl,
                               const std::optional<QString> &userId,
                               const std::optional<QString> &orgId);

    // Where the hidden keys of a scope are kept: "reported_content." and the scope key.
    static QString storageKey(const QString &scopeKey);

    // True until the user's list is known; then whether any key is hidden.
    bool isHidden(const QStringList &keys) const;
    // Whether any key is known to be hidden, whether or not the list is complete.
    bool isKnownHidden(const QStringList &keys) const;
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &scopeKey() const { return m_scopeKey; }
    QStringList hiddenKeys() const { return m_hidden; }

    // Reloads unless a load runs, nothing remote is given, nobody is signed in or the
    // controller is disposed; returns the current load either way.
    QCoro::Task<> refresh();
    // The load that runs now, or the last one, without starting another; it ends after a
    // failed synchronisation too.
    SharedTask<void> currentLoad() const { return m_currentLoad; }
    // Adds keys for the current scope once its load is done, and saves them; keys of a scope
    // that is no longer current are dropped.
    QCoro::Task<> hide(QStringList keys);
    void dispose();

Q_SIGNALS:
    void changed();

private:
    QString currentScopeKey() const;
    bool signedIn() const;
    void scopeChanged();
    void startLoad();
    QCoro::Task<> load(QString scopeKey, TaskOwner::Ticket ticket);
    void addKeys(const QStringList &keys);
    void save(const QString &scopeKey, const QStringList &keys);

    AuthSessionController &m_session;
    QUrl m_apiBaseUrl;
    Preferences &m_preferences;
    LoadRemote m_loadRemote;
    QStringList m_hidden;
    QSet<QString> m_hiddenSet;
    std::optional<QString> m_scopeKey;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_disposed = false;
    SharedTask<void> m_currentLoad;
    QMetaObject::Connection m_lifecycleConnection;
    QMetaObject::Connection m_sessionConnection;
    TaskOwner m_tasks;
};
