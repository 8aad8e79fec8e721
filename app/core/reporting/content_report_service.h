#pragma once

#include "core/reporting/content_report_target.h"

#include <QCoroTask>
#include <QStringList>

class ApiClient;

// The service calls of content reporting: posting a report and listing the visibility keys
// the signed-in user has reported in the current organisation. Holds no state.
class ContentReportService
{
public:
    explicit ContentReportService(ApiClient &api) : m_api(api) {}

    // Fails with ApiRequestException "Content report was not accepted" unless the service
    // answers "reported": true.
    QCoro::Task<>
    submit(ContentReportTarget target, QString reportId, QString reasonCode, QString details);
    // Every page of the listing, keys in order of first appearance. Fails with "Invalid hidden
    // content response" for a malformed page or when the session changed meanwhile, and with
    // "Repeated hidden content cursor" when a page hands back a cursor already followed.
    QCoro::Task<QStringList> loadHiddenKeys();

private:
    ApiClient &m_api;
};
