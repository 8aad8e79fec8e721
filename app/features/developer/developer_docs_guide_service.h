#pragma once

#include "features/developer/guide/developer_docs_guide_data.h"

#include <QCoroTask>

class ApiClient;

// Loads what the integration guide shows: the organisation's keys (for the masked key), the
// catalogue and the gateway's model list. Created once by the root; pages borrow it.
class DeveloperDocsGuideService
{
public:
    explicit DeveloperDocsGuideService(ApiClient &apiClient);

    // The three lists at once; when any fails, fails with the failure that came first, once
    // all three have ended.
    QCoro::Task<DeveloperDocsGuideData> loadGuideData();

private:
    ApiClient &m_apiClient;
};
