#pragma once

#include "features/chat/chat_artifact.h"

#include "core/app_clock.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class ChatMediaTile;
class ChatService;

// The media of one finished agent run ("media-" + run id), kept by the page for the
// message's life so that scrolling neither restarts the polling nor downloads again. It asks
// for the run's deliverables and, while some are still being prepared, again after 2, 4, 8,
// then 10 s, for at most 300 s from its start or from the last retry. Tiles are kept by their
// content path across loads.
class ChatRunMedia : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kPollWindow{300};

    ChatRunMedia(ChatService &chat,
                 QString roomId,
                 QString runId,
                 AppClock &clock,
                 QObject *parent = nullptr);
    ~ChatRunMedia() override;

    const QString &runId() const { return m_runId; }
    const QList<ChatArtifact> &artifacts() const { return m_artifacts; }
    bool isLoading() const { return m_loading; }
    bool showsRetry() const { return m_showRetry; }
    int pollCount() const { return m_pollCount; }
    bool isPolling() const { return m_pollTimer.isActive(); }
    // The tile of a downloadable artifact, made on first ask and started then.
    ChatMediaTile *tileFor(const ChatArtifact &artifact);
    ChatMediaTile *existingTile(const QString &previewUrl) const;

    // The pause before poll number count (0 first): 2, 4, 8, then 10 s.
    static std::chrono::seconds pauseFor(int count);

    QCoro::Task<> refresh();
    void retry();

Q_SIGNALS:
    void changed();
    // The list grew or a tile's media arrived.
    void loaded();

private:
    void schedule();
    bool windowOver() const;

    ChatService &m_chat;
    QString m_roomId;
    QString m_runId;
    AppClock &m_clock;
    QList<ChatArtifact> m_artifacts;
    AppClock::Timer m_pollTimer;
    AppClock::TimePoint m_pollStart;
    int m_pollCount = 0;
    bool m_showRetry = false;
    bool m_loading = true;
    QHash<QString, ChatMediaTile *> m_tiles;
    bool m_disposed = false;
    TaskOwner m_tasks;
};
