#pragma once

#include "features/developer/keys/api_key_record.h"
#include "features/developer/keys/created_api_key.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class ApiClient;

// The client of the organisation's API keys. Created once by the root; pages borrow it.
// Failures reach the caller as the API client's exceptions, unchanged.
class ApiKeyService
{
public:
    inline static const QString kProviderScope = QStringLiteral("kestrin_platform");

    explicit ApiKeyService(ApiClient &apiClient);

    // In the service's order; records without an id are dropped.
    QCoro::Task<QList<ApiKeyRecord>> loadKeys();
    // name and description already trimmed; the answer is the only copy of the secret.
    QCoro::Task<CreatedApiKey> createKey(QString name, QString description);
    // An empty id, "." or ".." fails with "api_key_not_found" and sends nothing.
    QCoro::Task<> revokeKey(QString id);

    // The creation body, members in the order the service documents.
    static Json creationBody(const QString &name, const QString &description);
    // "/api/api-keys/" and the id as one path segment ("/", "?", "#" encoded), so a listed id
    // cannot reach another path.
    static QString revocationPath(const QString &id);

private:
    ApiClient &m_apiClient;
};
