#pragma once

#include "core/shared_task.h"
#include "features/dev_agent/engine/local_development_project.h"

#include <QList>
#include <QMap>

#include <functional>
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

    // Runs action when the project admits it, like readers and a writer: an exclusive one
    // once every operation before it has ended, a shared one once the last exclusive one has
    // ended. Completions count whether they failed or not; the action's own failure comes back.
    static QCoro::Task<> coordinate(std::shared_ptr<ProjectChats> chats,
                                    std::function<QCoro::Task<>()> action,
                                    bool exclusive);

    // The settled completion of the last exclusive operation, and those of the shared ones
    // still running.
    SharedTask<void> lastExclusive;
    QMap<quint64, SharedTask<void>> sharedOperations;

private:
    LocalDevelopmentProject m_project;
    std::shared_ptr<ProjectWorkspace> m_draft;
    std::shared_ptr<ProjectWorkspace> m_active;
    quint64 m_nextOperation = 0;
};
