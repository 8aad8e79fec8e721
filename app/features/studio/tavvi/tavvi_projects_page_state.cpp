/*
 * Holds what the projects page shows and fills it with two requests in turn, first the session for
 * the organisation, then a page of projects. A change of scope and a return from a workspace both
 * lead back into load(), and changed() tells the view to read the getters again.
 */
#include "features/studio/tavvi/tavvi_projects_page_state.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_scope_watch.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"

using namespace Qt::StringLiterals;

TavviProjectsPageState::TavviProjectsPageState(std::shared_ptr<TavviService> service,
                                               AuthSessionController &controller,
                                               QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_controller(controller)
{
    m_watch = new TavviScopeWatch(controller, this);
    connect(m_watch, &TavviScopeWatch::changed, this, &TavviProjectsPageState::scopeChanged);
}

TavviProjectsPageState::~TavviProjectsPageState()
{
    // No load still waiting may touch what is left of the page.
    ++m_loadSeq;
    // The watch is a child, deleted by QObject's destructor after this class's members are gone,
    // so a late signal must not reach scopeChanged().
    disconnect(m_watch, nullptr, this, nullptr);
}

void TavviProjectsPageState::start()
{
    runDetached(load(), u"short drama projects"_s);
}

bool TavviProjectsPageState::signedIn() const
{
    return !m_watch->current().userId().isEmpty();
}

bool TavviProjectsPageState::canCreate() const
{
    return m_session && !m_session->readOnly && signedIn();
}

void TavviProjectsPageState::scopeChanged()
{
    ++m_loadSeq;
    m_session.reset();
    m_projects.clear();
    m_nextOffset.reset();
    // load() returns at once while this is set, so the load started below would be dropped if an
    // old request were still waiting.
    m_loading = false;
    m_error = nullptr;
    Q_EMIT changed();
    runDetached(load(), u"short drama projects"_s);
}

QCoro::Task<> TavviProjectsPageState::load(bool more)
{
    if (m_loading)
        co_return;
    const QString orgId = m_watch->current().orgId();
    if (!signedIn() || orgId.isEmpty())
        co_return;
    const quint64 seq = ++m_loadSeq;
    m_loading = true;
    m_error = nullptr;
    Q_EMIT changed();
    const TaskOwner::Guard alive = m_tasks.guard();
    // The service outlives the state while its request runs.
    const std::shared_ptr<TavviService> service = m_service;
    const qint64 offset = more ? m_nextOffset.value_or(0) : 0;
    std::exception_ptr failure;
    try {
        TavviSession session = co_await service->session(orgId);
        // alive is tested first because m_loadSeq is a member and may be read only while the state
        // exists.
        if (!alive || seq != m_loadSeq)
            co_return;
        TavviProjectPage page = co_await service->projects(session.orgId, offset);
        if (!alive || seq != m_loadSeq)
            co_return;
        // Nothing is stored until both requests have answered, so a failure in either keeps the
        // previous session, list and offset together.
        m_session = std::move(session);
        if (more)
            m_projects.append(page.projects);
        else
            m_projects = std::move(page.projects);
        m_nextOffset = page.nextOffset;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure passes the same test as an answer, so the error of an outdated load is not shown.
    if (!alive || seq != m_loadSeq)
        co_return;
    if (failure)
        m_error = failure;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> TavviProjectsPageState::open(TavviProject project)
{
    if (!m_session || !m_pages.workspace)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    // The page takes its session by value and keeps it even if a scope change empties m_session
    // meanwhile.
    co_await m_pages.workspace(std::move(project), *m_session);
    if (!alive)
        co_return;
    co_await load();
}

QCoro::Task<> TavviProjectsPageState::create()
{
    if (!m_session || !m_pages.creation)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    const TavviAccountScope scope = m_watch->last();
    std::optional<TavviProject> created = co_await m_pages.creation(*m_session);
    // A project made under one scope is not opened under another.
    if (!alive || !created || m_watch->last() != scope)
        co_return;
    co_await open(std::move(*created));
}
