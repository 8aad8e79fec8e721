#pragma once

#include "features/dev_agent/engine/development_agent_run.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>

class AppClock;
class DevelopmentReview;
class DevelopmentRunCancellation;

// A project folder the user opened. A turn runs the agent on a private git snapshot of it (or,
// with full access, in the folder itself) and turns what the agent changed into a proposal.
// The user's own repository is never read or written: every git call names the snapshot's
// git directory.
class LocalDevelopmentProject
{
public:
    // Prepares the agent for a run, given a folder of the run to write its files into.
    using PrepareAgent = std::function<QCoro::Task<DevelopmentAgent>(QString directory)>;

    struct Turn
    {
        QString task;
        DevelopmentAccess access = DevelopmentAccess::workspaceWrite;
        DevelopmentAgentRun::ApproveCommand approveCommand;
        QList<DevelopmentAttachment> attachments;
        QString context;
        std::optional<QString> model;
        std::function<void(const DevelopmentActivity &)> onActivity;
        std::function<void(const QString &)> onReply;
        std::function<void(std::optional<DevelopmentAgentRun::Steer>)> onSteer;
        PrepareAgent prepareAgent;
        // The chat's proposal not yet applied: the turn continues from it.
        std::shared_ptr<DevelopmentReview> previousReview;
        QProcessEnvironment application = QProcessEnvironment::systemEnvironment();
    };

    // The folder with its links resolved; throws the "Choose an existing project folder"
    // DevelopmentException when that is no directory.
    static QCoro::Task<LocalDevelopmentProject> open(QString path);

    const QString &path() const { return m_path; }

    // The turn's proposal, or none (full access, or nothing changed). On any failure or
    // cancellation the run's temporary tree is deleted and the failure passes on.
    QCoro::Task<std::shared_ptr<DevelopmentReview>>
    run(Turn turn, const DevelopmentRunCancellation &cancellation, AppClock &clock) const;

private:
    explicit LocalDevelopmentProject(QString path) : m_path(std::move(path)) {}

    QString m_path;
};
