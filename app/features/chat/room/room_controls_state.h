#pragma once

#include "core/api/api_client.h"
#include "core/app_clock.h"
#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class ChatService;

// The room controls of one agent room: its members' models and its active runs, loaded now
// and every 3 s while shown, with the two changes (a member's model, cancelling a run). The
// account scope is taken at the start: once it changes, the data is dropped, the error is
// "request_scope_changed" and nothing more is loaded.
class RoomControlsState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kRefreshInterval{3};

    RoomControlsState(ChatService &chat,
                      QString sessionId,
                      std::function<void()> onChanged,
                      AppClock &clock,
                      QObject *parent = nullptr);
    ~RoomControlsState() override;

    // The first load and the refresh timer.
    void start();

    // The loaded room controls while the scope of the start still holds.
    std::optional<Json> data() const;
    const std::optional<QString> &error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    bool isLoading() const { return m_loading; }
    bool isStopped() const { return m_stopped; }
    bool scopeHolds() const;
    const QSet<QString> &cancelRequestedRunIds() const { return m_cancelRequested; }
    // The runs of every turn, in order, that are queued, running or being cancelled.
    static QList<Json> activeRuns(const Json &data);

    QCoro::Task<> load();
    QCoro::Task<> selectMemberModel(Json member, QString logicalModelId);
    QCoro::Task<> cancelRun(QString runId);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> change(std::function<QCoro::Task<>()> action);
    QCoro::Task<> saveMemberModel(Json member, QString logicalModelId);
    QCoro::Task<> requestCancel(QString runId);
    void scheduleRefresh();

    ChatService &m_chat;
    QString m_sessionId;
    std::function<void()> m_onChanged;
    AppClock &m_clock;
    ApiClient::WorkspaceIdentity m_scope;
    std::optional<Json> m_data;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_loading = false;
    bool m_stopped = false;
    QSet<QString> m_cancelRequested;
    AppClock::Timer m_timer;
    bool m_disposed = false;
    TaskOwner m_tasks;
};
