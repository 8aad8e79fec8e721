#pragma once

#include "features/account/account_deletion_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class ApiClient;

// The client of account deletion requests. Created once by the root; pages borrow it. API
// failures pass through unchanged; an answer without its required part is a FormatException.
class AccountDeletionService
{
public:
    explicit AccountDeletionService(ApiClient &apiClient);

    QCoro::Task<AccountDeletionOverview> loadOverview();
    // confirmation is trimmed; languageCode "zh" sends "zh", anything else "en".
    QCoro::Task<AccountDeletionRequestSummary>
    requestDeletion(AccountDeletionAcknowledgements acknowledgements,
                    QString confirmation,
                    QList<AccountDeletionOrganizationDisposition> dispositions,
                    QString languageCode,
                    QString policyVersion);
    QCoro::Task<AccountDeletionRequestSummary> cancelRequest(QString requestId);
    QCoro::Task<AccountDeletionRequestSummary> resendVerificationEmail(QString requestId);
    QCoro::Task<QString> createReauthChallenge();

    // The request body of requestDeletion, keys in the order they are sent.
    static Json requestBody(const AccountDeletionAcknowledgements &acknowledgements,
                            const QString &confirmation,
                            const QList<AccountDeletionOrganizationDisposition> &dispositions,
                            const QString &languageCode,
                            const QString &policyVersion);

private:
    QCoro::Task<Json> post(QString path, std::optional<Json> body);

    ApiClient &m_apiClient;
};
