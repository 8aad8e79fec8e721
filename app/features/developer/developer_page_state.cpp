/*
 * Keeps the hub's selected section and the latest catalogue request, and announces changes to the
 * views. Each refresh signals changed twice, at its start and at its end, unless a newer refresh
 * has replaced it.
 */
#include "features/developer/developer_page_state.h"

#include "features/developer/developer_service.h"

#include "core/app_exception.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"

using namespace Qt::StringLiterals;

DeveloperPageState::DeveloperPageState(DeveloperService &service, QObject *parent)
    : QObject(parent), m_service(service)
{}

DeveloperPageState::~DeveloperPageState() = default;

void DeveloperPageState::selectSection(Section section)
{
    if (section == m_section)
        return;
    m_section = section;
    // Started before the signal, so listeners already see the request as loading.
    if (section == Section::models)
        ensureModels();
    Q_EMIT sectionChanged();
}

void DeveloperPageState::ensureModels()
{
    if (!m_requested)
        runDetached(refreshModels(), u"[developer] catalogue"_s);
}

QCoro::Task<> DeveloperPageState::refreshModels()
{
    // Makes the tickets of earlier requests outdated. If two overlap, the older one returns below
    // without touching the state, whichever answer arrives first.
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"models");
    m_requested = true;
    m_loading = true;
    Q_EMIT changed();
    std::optional<QList<DeveloperModelInfo>> models;
    try {
        models = co_await m_service.loadModels();
    } catch (const std::exception &error) {
        debugPrint(u"[developer] catalogue failed: "_s + QString::fromUtf8(error.what()));
    }
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = !models.has_value();
    // The previous list stays through a reload and goes with a failure.
    m_models = std::move(models);
    // Counts failures too, so each finished request has its own number.
    ++m_revision;
    Q_EMIT changed();
}
