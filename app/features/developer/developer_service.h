#pragma once

#include "features/developer/models/developer_model_info.h"

#include <QCoroTask>
#include <QList>

class ApiClient;

// The model catalogue of the developer hub. Created once by the root; pages borrow it.
class DeveloperService
{
public:
    explicit DeveloperService(ApiClient &apiClient);

    // In the service's order; entries without a name are dropped. A list, or an object's
    // "models" list; anything else is an empty catalogue.
    QCoro::Task<QList<DeveloperModelInfo>> loadModels();

    static QList<DeveloperModelInfo> readCatalogue(const Json &answer);

private:
    ApiClient &m_apiClient;
};
