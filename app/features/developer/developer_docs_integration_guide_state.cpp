/*
 * Holds what the integration guide shows: the loaded data, the picked model and the current tab,
 * with changes told through changed. A reload() that is not superseded emits it twice, at the
 * start and at the end, and keeps the old data in between.
 */
#include "features/developer/developer_docs_integration_guide_state.h"

#include "features/developer/developer_docs_guide_service.h"

#include "core/app_exception.h"
#include "core/debug_printer.h"

using namespace Qt::StringLiterals;

DeveloperDocsIntegrationGuideState::DeveloperDocsIntegrationGuideState(
    DeveloperDocsGuideService &service, QObject *parent)
    : QObject(parent), m_service(service)
{}

DeveloperDocsIntegrationGuideState::~DeveloperDocsIntegrationGuideState() = default;

QCoro::Task<> DeveloperDocsIntegrationGuideState::reload()
{
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"guide");
    m_loading = true;
    m_selected.reset();
    Q_EMIT changed();
    std::optional<DeveloperDocsGuideData> data;
    try {
        data = co_await m_service.loadGuideData();
    } catch (const AppException &error) {
        // The guide shows only "Retry"; the reason goes to the log.
        debugPrint(u"[developer] guide load failed: "_s + error.message());
    } catch (const std::exception &error) {
        debugPrint(u"[developer] guide load failed: "_s + QString::fromUtf8(error.what()));
    }
    // Members are touched again only after this check: an older load that ends late must not
    // overwrite the flags and data of the newer one.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = !data.has_value();
    if (data)
        m_data = std::move(data);
    else
        m_data.reset();
    // Raised after a failure too, so a view can tell one load's result from the next even at equal
    // length.
    ++m_revision;
    Q_EMIT changed();
}

void DeveloperDocsIntegrationGuideState::selectModel(const DeveloperDocsGuideModel &model)
{
    m_selected = model;
    Q_EMIT changed();
}

void DeveloperDocsIntegrationGuideState::selectTab(const QString &tabId)
{
    if (m_tab == tabId)
        return;
    m_tab = tabId;
    Q_EMIT changed();
}

std::optional<DeveloperDocsGuideModel> DeveloperDocsIntegrationGuideState::selected() const
{
    return m_data ? m_data->selectedFor(m_selected) : std::nullopt;
}
