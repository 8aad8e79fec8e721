/*
 * Loads the artifacts of a run, keeps those with a media extension, and asks again while some of
 * them are being prepared. refresh() does one load and calls schedule(), whose timer leads back to
 * refresh() until the polling window is over; retry() opens a new window. Tiles are kept by
 * preview URL, so a reloaded list finds the ones already made.
 */
#include "features/chat/media/chat_run_media.h"

#include "features/chat/chat_service.h"
#include "features/chat/media/chat_media_tile.h"

#include "core/detached_task.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool preparing(const ChatArtifact &artifact)
{
    const QString status = artifact.status();
    return status == u"reserved" || status == u"uploading" || status == u"scanning";
}

} // namespace

ChatRunMedia::ChatRunMedia(
    ChatService &chat, QString roomId, QString runId, AppClock &clock, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_roomId(std::move(roomId))
    , m_runId(std::move(runId))
    , m_clock(clock)
    , m_pollStart(clock.monotonicNow())
{
    runDetached(refresh(), u"chat: run media"_s);
}

ChatRunMedia::~ChatRunMedia()
{
    m_disposed = true;
    m_pollTimer.cancel();
}

std::chrono::seconds ChatRunMedia::pauseFor(int count)
{
    // Counts 0, 1 and 2 give 2, 4 and 8; from 3 on the shift gives 16, which the clamp lowers to
    // 10. The cap on count also keeps the shift within int however long polling lasts.
    const int exponent = 1 + std::min(count, 3);
    return std::chrono::seconds(std::clamp(1 << exponent, 2, 10));
}

bool ChatRunMedia::windowOver() const
{
    return m_clock.monotonicNow() - m_pollStart >= kPollWindow;
}

QCoro::Task<> ChatRunMedia::refresh()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // A refresh asked for directly replaces the waiting poll, so the two do not both run.
    m_pollTimer.cancel();
    try {
        QCoro::Task<QList<ChatArtifact>> load = m_chat.loadRunArtifacts(m_roomId, m_runId);
        const QList<ChatArtifact> answer = co_await std::move(load);
        // The guard is asked first, because m_disposed can be read only while this object still
        // exists.
        if (!guard || m_disposed)
            co_return;
        QList<ChatArtifact> kept;
        bool stillPreparing = false;
        for (const ChatArtifact &artifact : answer) {
            // Skipped before the status is looked at, so an artifact that is not media cannot keep
            // the polling alive.
            if (!artifact.mediaExtension())
                continue;
            kept.append(artifact);
            stillPreparing = stillPreparing || preparing(artifact);
        }
        m_artifacts = kept;
        m_loading = false;
        m_showRetry = stillPreparing && windowOver();
        Q_EMIT changed();
        Q_EMIT loaded();
        if (stillPreparing)
            schedule();
    } catch (const std::exception &) {
        if (!guard || m_disposed)
            co_return;
        // The last list stays; polling goes on within the window.
        m_loading = false;
        m_showRetry = true;
        Q_EMIT changed();
        schedule();
    }
}

void ChatRunMedia::schedule()
{
    // Tested when the timer is set, not when it fires: a 10 s pause begun at 295 s still leads to
    // a poll at 305 s.
    if (windowOver())
        return;
    const std::chrono::seconds pause = pauseFor(m_pollCount);
    ++m_pollCount;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_pollTimer = m_clock.startTimer(pause, [this, guard] {
        if (guard && !m_disposed)
            runDetached(refresh(), u"chat: run media"_s);
    });
}

void ChatRunMedia::retry()
{
    // A new start and a count of 0 go together: the full window is open again and the pauses begin
    // at 2 s.
    m_pollStart = m_clock.monotonicNow();
    m_pollCount = 0;
    m_showRetry = false;
    m_loading = true;
    Q_EMIT changed();
    runDetached(refresh(), u"chat: run media"_s);
}

ChatMediaTile *ChatRunMedia::existingTile(const QString &previewUrl) const
{
    return m_tiles.value(previewUrl, nullptr);
}

ChatMediaTile *ChatRunMedia::tileFor(const ChatArtifact &artifact)
{
    if (!artifact.previewUrl)
        return nullptr;
    if (ChatMediaTile *tile = existingTile(*artifact.previewUrl))
        return tile;
    auto *tile = new ChatMediaTile(m_chat, artifact, this);
    // Stored before the load starts, so a lookup made while it runs finds this tile and no second
    // download begins.
    m_tiles.insert(*artifact.previewUrl, tile);
    connect(tile, &ChatMediaTile::loaded, this, &ChatRunMedia::loaded);
    runDetached(tile->load(), u"chat: media tile"_s);
    return tile;
}
