#pragma once

#include "core/shared_task.h"
#include "features/dev_agent/engine/development_agent_run.h"
#include "features/dev_agent/engine/development_attachment.h"
#include "features/dev_agent/page/draft_value.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DevelopmentReview;
class DevelopmentRunCancellation;
class DevelopmentTurn;

// One chat of a project: its turns, the draft being written, the run loop's state and the
// pending proposal. The view keeps its own scroll positions.
class ProjectWorkspace
{
public:
    ProjectWorkspace();
    ~ProjectWorkspace();
    Q_DISABLE_COPY_MOVE(ProjectWorkspace)

    // The draft message.
    QString input;
    // The selection in input and the input method's composing range, as the composer last
    // reported them; read with draftValue(), which keeps them inside input.
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    qsizetype composingStart = 0;
    qsizetype composingEnd = 0;
    DraftValue draftValue() const;
    void setDraftValue(const DraftValue &value);
    QList<std::shared_ptr<DevelopmentTurn>> turns;
    std::shared_ptr<DevelopmentTurn> currentTurn;
    // The last queued turn merged into the running one.
    std::shared_ptr<DevelopmentTurn> steeredTurn;
    // Sent and not yet run, first in first out.
    QList<std::shared_ptr<DevelopmentTurn>> queue;
    std::optional<DevelopmentAgentRun::Steer> steer;
    std::optional<SharedTask<void>> steering;
    // Set exactly while the chat's run loop exists.
    std::shared_ptr<DevelopmentRunCancellation> cancellation;
    // Applying or discarding the review.
    bool busy = false;
    std::optional<QString> notice;
    std::optional<QString> error;
    QList<DevelopmentAttachment> attachments;
    std::shared_ptr<DevelopmentReview> review;
    bool diffExpanded = false;

    // Cancels the run loop and discards the review (its failure is ignored).
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // The three latest completed, not interrupted turns before turn, as the agent's context.
    QString recentContext(const DevelopmentTurn &turn) const;

private:
    bool m_disposed = false;
};
