#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;
class AuthSessionController;
class HttpClient;

// The legal documents as the document page shows them. They load with a client of its own
// (no AI-sharing hook), whose transport is closed with the state; it does not follow session
// changes. A load supersedes the one before it: a late answer of an older load is dropped.
class LegalDocumentState : public QObject
{
    Q_OBJECT

public:
    static inline const QString kDocumentsPath = QStringLiteral("/api/legal/consent/documents");

    // documentKey: "terms" or "privacy". The session outlives the state.
    LegalDocumentState(AuthSessionController &session,
                       const QString &documentKey,
                       QObject *parent = nullptr);
    ~LegalDocumentState() override;

    const QString &documentKey() const { return m_documentKey; }
    bool isLoading() const { return m_loading; }
    // The document in the one language asked for (a missing Chinese text does not fall back
    // to English); none while loading, after a failure or when the answer lacks it.
    std::optional<QString> documentText(bool chinese) const;

    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    QString m_documentKey;
    std::unique_ptr<HttpClient> m_transport;
    std::unique_ptr<ApiClient> m_api;
    // The documents reply; none while loading or after a failure.
    std::optional<Json> m_documents;
    bool m_loading = false;
    int m_generation = 0;
};
