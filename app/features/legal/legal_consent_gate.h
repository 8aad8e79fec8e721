#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class ApiClient;
class AppLifecycle;
class AuthSessionController;
class LaunchClock;
class LegalConsentScreen;
class QStackedLayout;

// Holds the whole signed-in application until the user has accepted the outstanding legal
// documents. Consent is checked for every new user and on every return to the foreground;
// while a check runs or after it failed (retried silently after 30 s) the gate is
// transparent. While it blocks, the wrapped content stays in place but hidden: not painted,
// not reachable by mouse, Tab or its shortcuts, and no back navigation reaches it.
class LegalConsentGate : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kRetryDelay{30};

    // The session, the client, the clock and the lifecycle outlive the gate.
    LegalConsentGate(AuthSessionController &session, ApiClient &api, QWidget *parent = nullptr);
    LegalConsentGate(AuthSessionController &session,
                     ApiClient &api,
                     LaunchClock &clock,
                     AppLifecycle &lifecycle,
                     QWidget *parent = nullptr);
    ~LegalConsentGate() override;

    // The wrapped content, reparented into the gate; the previous content is deleted.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    bool isBlocking() const;
    LegalConsentScreen *screen() const { return m_screen; }

private:
    void authChanged();
    QCoro::Task<> load();
    QCoro::Task<> accept();
    void startRetry();
    void chooseDocument(const QString &key);
    void setAgreed(bool agreed);
    bool allOpened() const;
    void rebuild();

    AuthSessionController &m_session;
    ApiClient &m_api;
    LaunchClock &m_clock;
    QPointer<QWidget> m_child;
    LegalConsentScreen *m_screen = nullptr;
    QStackedLayout *m_stack = nullptr;

    std::optional<QString> m_userId;
    int m_loadGeneration = 0;
    std::unique_ptr<QObject> m_retryTimer;
    bool m_compliant = true;
    bool m_agreed = false;
    bool m_saving = false;
    bool m_saveFailed = false;
    std::optional<Json> m_documents;
    QStringList m_outstanding;
    QSet<QString> m_opened;
    QString m_selected = QStringLiteral("terms");
};
