/*
 * Posts content reports and collects the hidden keys from a paged listing, both on one API path.
 * submit() sends the target's payload and wants an explicit acceptance back. loadHiddenKeys()
 * follows cursors from page to page, checks each page before taking keys from it, and returns only
 * after the last one, so a failure on a later page yields no partial list.
 */
#include "core/reporting/content_report_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString kPath = u"/api/content-reports"_s;

[[noreturn]] void invalidResponse()
{
    throw ApiRequestException(u"Invalid hidden content response"_s);
}

} // namespace

QCoro::Task<> ContentReportService::submit(ContentReportTarget target,
                                           QString reportId,
                                           QString reasonCode,
                                           QString details)
{
    ApiClient::Options options;
    options.data = target.payload(reportId, reasonCode, details);
    QCoro::Task<HttpResponse> request = m_api.post(kPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json &body = response.json();
    const Json *reported = JsonRead::find(body, "reported");
    // A missing field, a non-boolean such as 1 and a plain false all count as refusal.
    if (!reported || !reported->is_boolean() || !reported->get<bool>())
        throw ApiRequestException(u"Content report was not accepted"_s);
}

QCoro::Task<QStringList> ContentReportService::loadHiddenKeys()
{
    // Taken before the first request and compared after each answer, so that keys of two sessions
    // never mix in one list.
    const ApiClient::SessionScope scope = m_api.sessionScope();
    QStringList keys;
    QSet<QString> known;
    QSet<QString> seenCursors;
    std::optional<QString> cursor;
    while (true) {
        ApiClient::Options options;
        if (cursor)
            options.queryParameters = Json{{"cursor", *cursor}};
        QCoro::Task<HttpResponse> request = m_api.get(kPath, std::move(options));
        const HttpResponse response = co_await std::move(request);
        if (m_api.sessionScope() != scope)
            invalidResponse();
        const Json &body = response.json();
        const Json *list = JsonRead::find(body, "keys");
        if (!list || !list->is_array())
            invalidResponse();
        // The get_ref calls below need strings, so the types are checked first; a single wrong
        // entry fails the whole load.
        for (const Json &key : *list) {
            if (!key.is_string())
                invalidResponse();
        }
        const Json *next = JsonRead::find(body, "next_cursor");
        if (next && !next->is_null() && !next->is_string())
            invalidResponse();
        for (const Json &key : *list) {
            const QString text = utf8Text(key.get_ref<const std::string &>());
            // The set finds duplicates across pages while the list keeps the order: pages (b, a)
            // and (a, c) give b, a, c.
            if (!known.contains(text)) {
                known.insert(text);
                keys.append(text);
            }
        }
        // A missing or null cursor marks the last page.
        if (!next || next->is_null())
            break;
        const QString nextCursor = utf8Text(next->get_ref<const std::string &>());
        // Following a known cursor again could loop without end. If three pages hand back A, B and
        // A, the load throws on the third.
        if (seenCursors.contains(nextCursor))
            throw ApiRequestException(u"Repeated hidden content cursor"_s);
        seenCursors.insert(nextCursor);
        cursor = nextCursor;
    }
    co_return keys;
}
