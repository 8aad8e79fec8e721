#pragma once

#include "features/developer/docs/developer_docs_response.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// The client of the developer documentation. Created once by the root; pages borrow it.
class DeveloperDocsService
{
public:
    explicit DeveloperDocsService(ApiClient &apiClient);

    // One page ("en" or "zh"); an empty slug asks for the first. A 404 is answered from the
    // built-in documents when one of them has the slug; every other failure is passed on.
    QCoro::Task<DeveloperDocsResponse> loadDocs(QString locale, QString slug);

private:
    ApiClient &m_apiClient;
};
