#include "features/dev_agent/page/project_chats.h"

#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/page/project_workspace.h"

namespace {

QCoro::Task<> completed()
{
    co_return;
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
