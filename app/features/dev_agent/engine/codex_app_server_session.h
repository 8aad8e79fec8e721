#pragma once

#include "core/json.h"
#include "core/shared_task.h"
#include "features/dev_agent/engine/development_agent_run.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

class AppClock;
class CancelToken;
class DevelopmentEventHandler;
class DevelopmentRunCancellation;

// One JSON-RPC exchange with Codex running as an app-server, for one turn: starts an ephemeral
// thread and a turn, passes the server's item and turn notifications on as normalised events,
// asks the user about commands outside the sandbox, and takes follow-up messages into the
// running turn. Lines reach it through handleMessage, the server's end through handleExit.
class CodexAppServerSession : public std::enable_shared_from_this<CodexAppServerSession>
{
public:
    struct Setup
    {
        QProcess *process = nullptr;
        DevelopmentAccess access = DevelopmentAccess::workspaceWrite;
        DevelopmentAgentRun::ApproveCommand approveCommand;
        QList<DevelopmentAttachment> attachments;
        std::optional<QString> model;
        // Outlives the exchange's run(); messages stop reaching it when run() returns.
        DevelopmentEventHandler *handler = nullptr;
        std::function<void(std::optional<DevelopmentAgentRun::Steer>)> onSteer;
        QString prompt;
        QString scratchDirectory;
        QString workingDirectory;
    };

    CodexAppServerSession(Setup setup,
                          const DevelopmentRunCancellation &cancellation,
                          AppClock &clock);
    Q_DISABLE_COPY_MOVE(CodexAppServerSession)

    void handleMessage(const Json &message);
    // The server exited (or never started): pending requests fail and the turn ends.
    void handleExit();

    // The turn, then the ending: the last steering call awaited, standard input closed and
    // the exit awaited (2 s), else the process tree stopped; the subscriptions (standard output
    // and error) cancelled; the turn's failure passed on.
    QCoro::Task<> run(QList<QMetaObject::Connection> subscriptions);

    // The input list of a text and the images among attachments.
    static Json input(const QString &text, const QList<DevelopmentAttachment> &attachments);
    // Exec mode's item form of an app-server item.
    static Json normalizeItem(const Json &item);

private:
    struct Pending;

    QCoro::Task<> runTurn();
    QCoro::Task<Json> request(QString method, Json params);
    void send(const Json &message);
    void finish();
    bool cancelled() const;
    void handleNotification(const Json &message);
    QCoro::Task<> respondToCommandApproval(Json id, Json params);
    QCoro::Task<bool> steer(QString text, QList<DevelopmentAttachment> attachments);
    static QCoro::Task<bool> steerThrough(std::weak_ptr<CodexAppServerSession> session,
                                          QString text,
                                          QList<DevelopmentAttachment> attachments);

    Setup m_setup;
    QPointer<QProcess> m_process;
    const DevelopmentRunCancellation &m_cancellation;
    std::shared_ptr<CancelToken> m_cancelToken;
    AppClock &m_clock;
    QHash<qint64, std::shared_ptr<Pending>> m_pending;
    qint64 m_nextId = 0;
    int m_nextUpdate = 0;
    // Completed once, when the turn ends; approval questions watch it to withdraw.
    std::shared_ptr<CancelToken> m_done;
    bool m_exited = false;
    bool m_failedToStart = false;
    bool m_steerable = false;
    std::optional<QString> m_threadId;
    std::optional<QString> m_turnId;
    std::optional<SharedTask<bool>> m_lastSteer;
};
