#pragma once

#include "features/developer/keys/api_key_record.h"
#include "features/developer/keys/created_api_key.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class ApiKeyService;
class AppStrings;
class AuthSessionController;

// The state of the keys page: the last listing, the running creation and revocations and the
// status tab. Listings are not numbered: the answer that arrives last wins, and the first to
// end clears the loading mark. Lists once when made, while someone is signed in.
class ApiKeysPageState : public QObject
{
    Q_OBJECT

public:
    enum class Tab { active, expired, revoked, all };
    Q_ENUM(Tab)

    struct CreateInput
    {
        QString name;
        QString description;
    };
    using AskCreate = std::function<QCoro::Task<std::optional<CreateInput>>()>;
    // Shows the secret and ends when the dialog closes; the key goes with it.
    using Reveal = std::function<QCoro::Task<>(CreatedApiKey key)>;
    using Confirm = std::function<QCoro::Task<bool>()>;

    ApiKeysPageState(AuthSessionController &session,
                     ApiKeyService &service,
                     QObject *parent = nullptr);
    ~ApiKeysPageState() override;

    static const QList<Tab> &tabs();

    bool isSignedIn() const;
    const QList<ApiKeyRecord> &keys() const { return m_keys; }
    bool hasLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loadingCount > 0; }
    bool isCreating() const { return m_creating; }
    const std::optional<QString> &error() const { return m_error; }
    bool isRevoking(const QString &id) const { return m_revoking.contains(id); }
    Tab selectedTab() const { return m_tab; }
    // Whether the side column shows the status tabs.
    bool showsStatusTabs() const;
    int count(Tab tab) const;
    QList<ApiKeyRecord> visibleKeys() const;
    // Bumped whenever the listed keys change.
    quint64 keysRevision() const { return m_keysRevision; }

    // The language of the failure texts.
    void setStrings(const AppStrings &strings) { m_strings = &strings; }
    void selectTab(Tab tab);

    QCoro::Task<> load();
    QCoro::Task<> createKey(AskCreate ask, Reveal reveal);
    QCoro::Task<> revoke(ApiKeyRecord record, Confirm confirm);

    // Billing first, then the key codes, then any other exception's text.
    QString failureText(const std::exception_ptr &failure) const;

Q_SIGNALS:
    void changed();

private:
    AuthSessionController &m_session;
    ApiKeyService &m_service;
    const AppStrings *m_strings;
    QList<ApiKeyRecord> m_keys;
    bool m_loaded = false;
    // Listings in flight: loading shows while any runs, but the first to end clears it.
    int m_loadingCount = 0;
    bool m_creating = false;
    std::optional<QString> m_error;
    QSet<QString> m_revoking;
    Tab m_tab = Tab::active;
    quint64 m_keysRevision = 0;
    TaskOwner m_tasks;
};
