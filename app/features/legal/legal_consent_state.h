#pragma once

#include "core/app_clock.h"
#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class ApiClient;
class AppLifecycle;
class AuthSessionController;

// Whether the signed-in user still has legal documents to accept, and the acceptance. The
// consent is checked for every new user and on every return to the foreground; a check
// that fails is retried silently after 30 s, and an answer that arrives after a newer check
// or another user started is dropped. Nothing blocks while a check runs or after it failed.
class LegalConsentState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kRetryDelay{30};
    static inline const QString kConsentPath = QStringLiteral("/api/legal/consent");
    static inline const QString kDocumentsPath = QStringLiteral("/api/legal/consent/documents");

    // The session, the client, the clock and the lifecycle outlive the state.
    LegalConsentState(AuthSessionController &session,
                      ApiClient &api,
                      AppClock &clock,
                      AppLifecycle &lifecycle,
                      QObject *parent = nullptr);
    ~LegalConsentState() override;

    // Takes the user signed in now, and checks their consent.
    void start();

    // A signed-in user has outstanding documents, all of them loaded.
    bool isBlocking() const;
    // The outstanding document keys ("terms", "privacy") in the server's order.
    const QStringList &outstanding() const { return m_outstanding; }
    const QString &selected() const { return m_selected; }
    // The selected document's text in one language; empty while nothing blocks.
    QString selectedMarkdown(bool chinese) const;
    // Every outstanding document was shown; only then may the user agree.
    bool allOpened() const;
    bool agreed() const { return m_agreed; }
    bool isSaving() const { return m_saving; }
    bool saveFailed() const { return m_saveFailed; }

    // Checks the consent again; any check or acceptance still running is superseded.
    QCoro::Task<> load();
    // Records the agreement once; ignored while saving or before the user may agree.
    QCoro::Task<> accept();
    void chooseDocument(const QString &key);
    void setAgreed(bool agreed);

Q_SIGNALS:
    void changed();

private:
    void authChanged();
    void startRetry();

    AuthSessionController &m_session;
    ApiClient &m_api;
    AppClock &m_clock;

    std::optional<QString> m_userId;
    int m_loadGeneration = 0;
    AppClock::Timer m_retryTimer;
    bool m_compliant = true;
    bool m_agreed = false;
    bool m_saving = false;
    bool m_saveFailed = false;
    std::optional<Json> m_documents;
    QStringList m_outstanding;
    QSet<QString> m_opened;
    QString m_selected = QStringLiteral("terms");
    bool m_started = false;
};
