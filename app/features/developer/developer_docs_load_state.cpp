/*
 * Runs one documentation load at a time and keeps its outcome for a view to read. reload()
 * announces the start, awaits the service, turns an exception into text and announces the end, so
 * a listener hears changed() twice for a load that is not superseded.
 */
#include "features/developer/developer_docs_load_state.h"

#include "features/developer/developer_docs_service.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"

using namespace Qt::StringLiterals;

DeveloperDocsLoadState::DeveloperDocsLoadState(DeveloperDocsService &service, QObject *parent)
    : QObject(parent), m_service(service)
{}

DeveloperDocsLoadState::~DeveloperDocsLoadState() = default;

QCoro::Task<> DeveloperDocsLoadState::reload(QString locale, QString slug)
{
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"docs");
    m_started = true;
    m_loading = true;
    Q_EMIT changed();
    std::optional<DeveloperDocsResponse> response;
    QString failure;
    try {
        response = co_await m_service.loadDocs(std::move(locale), std::move(slug));
    } catch (const ApiRequestException &error) {
        failure = error.toString();
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A superseded load leaves here without touching a member: the loading flag, answer and
    // revision now belong to the newer load.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    // After a failure this is empty, so the previous answer goes.
    m_response = std::move(response);
    m_failure = failure;
    ++m_revision;
    Q_EMIT changed();
}
