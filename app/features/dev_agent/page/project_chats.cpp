/*
 * Keeps a project's chats and admits its operations in order. The draft is made lazily, and
 * active() falls back to it. coordinate() collects the completions an operation must wait for,
 * starts it through runAfter(), and publishes a completion that later operations wait for in turn.
 * Those published completions swallow exceptions, so one failed operation does not fail the next.
 */
#include "features/dev_agent/page/project_chats.h"

#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/page/project_workspace.h"

namespace {

QCoro::Task<> completed()
{
    co_return;
}

QCoro::Task<> settled(SharedTask<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

QCoro::Task<> settledShared(std::shared_ptr<ProjectChats> chats, quint64 id, SharedTask<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
    chats->sharedOperations.remove(id);
}

QCoro::Task<> runAfter(QList<SharedTask<void>> before, std::function<QCoro::Task<>()> action)
{
    for (const SharedTask<void> &each : std::as_const(before))
        co_await each;
    // The action stays in this coroutine's frame until its task has ended, which keeps a lambda's
    // captures alive while its coroutine runs.
    QCoro::Task<> running = action();
    co_await std::move(running);
}

} // namespace

ProjectChats::ProjectChats(LocalDevelopmentProject project)
    : lastExclusive(completed()), m_project(std::move(project))
{}

ProjectChats::~ProjectChats() = default;

const std::shared_ptr<ProjectWorkspace> &ProjectChats::draft()
{
    if (!m_draft)
        m_draft = std::make_shared<ProjectWorkspace>();
    return m_draft;
}

const std::shared_ptr<ProjectWorkspace> &ProjectChats::active()
{
    if (!m_active)
        m_active = draft();
    return m_active;
}

qsizetype ProjectChats::activeIndex()
{
    return chats.indexOf(active());
}

void ProjectChats::recordDraft()
{
    // m_active is left alone, so a draft being shown stays active and activeIndex() goes from -1
    // to the last index.
    chats.append(draft());
    m_draft.reset();
}

bool ProjectChats::hasActiveOperations() const
{
    return std::any_of(chats.cbegin(), chats.cend(), [](const auto &chat) {
        return chat->cancellation != nullptr || chat->busy;
    });
}

bool ProjectChats::hasReview() const
{
    return std::any_of(
        chats.cbegin(), chats.cend(), [](const auto &chat) { return chat->review != nullptr; });
}

void ProjectChats::dispose()
{
    if (m_draft)
        m_draft->dispose();
    for (const std::shared_ptr<ProjectWorkspace> &chat : chats)
        chat->dispose();
}

QCoro::Task<> ProjectChats::coordinate(std::shared_ptr<ProjectChats> chats,
                                       std::function<QCoro::Task<>()> action,
                                       bool exclusive)
{
    QList<SharedTask<void>> before{chats->lastExclusive};
    if (exclusive) {
        // With shared A and B running, an exclusive C waits for both; a shared D arriving after C
        // waits for C alone.
        before.append(chats->sharedOperations.values());
        const SharedTask<void> job(runAfter(std::move(before), std::move(action)));
        // Later operations wait for the settled wrapper, while this caller awaits the job itself
        // and gets its exception.
        chats->lastExclusive = SharedTask<void>(settled(job));
        co_await job;
        co_return;
    }
    const SharedTask<void> job(runAfter(std::move(before), std::move(action)));
    const quint64 id = chats->m_nextOperation++;
    const SharedTask<void> done(settledShared(chats, id, job));
    // An operation that has already ended has run its remove(id) by now; inserting it would leave
    // an entry that nothing removes.
    if (!done.isFinished())
        chats->sharedOperations.insert(id, done);
    co_await job;
}
