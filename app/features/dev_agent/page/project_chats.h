#pragma once

#include "core/shared_task.h"
#include "features/dev_agent/engine/local_development_project.h"

#include <QList>

#include <memory>

class ProjectWorkspace;

// One open project: its recorded chats, the draft chat not yet sent, the chat it shows and
// the coordination of its operations.
class ProjectChats
{
public:
    explicit ProjectChats(LocalDevelopmentProject project);
    ~ProjectChats();
    Q_DISABLE_COPY_MOVE(ProjectChats)

    const LocalDevelopmentProject &project() const { return m_project; }
    const QString &path() const { return m_project.path(); }

    // In creation order.
    QList<std::shared_ptr<ProjectWorkspace>> chats;

    // A new chat with no turns yet, made on first use; not listed in chats.
    const std::shared_ptr<ProjectWorkspace> &draft();
    bool hasDraft() const { return m_draft != nullptr; }
    // The chat the project shows; the draft until another is chosen.
    const std::shared_ptr<ProjectWorkspace> &active();
    void setActive(std::shared_ptr<ProjectWorkspace> chat) { m_active = std::move(chat); }
    // -1 when the active chat is not recorded.
    qsizetype activeIndex();

    // The draft becomes a recorded chat; the next draft() makes a new one.
    void recordDraft();

    // Some recorded chat has a run loop or is applying or discarding its review.
    bool hasActiveOperations() const;
    bool hasReview() const;
    void dispose();

    // The settled completion of the last exclusive operation, and those of the shared ones
    // still running.
    SharedTask<void> lastExclusive;
    QList<SharedTask<void>> sharedOperations;

private:
    LocalDevelopmentProject m_project;
    std::shared_ptr<ProjectWorkspace> m_draft;
    std::shared_ptr<ProjectWorkspace> m_active;
};
