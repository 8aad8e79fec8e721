#pragma once

#include "features/developer/support/help_video_player.h"

#include "core/app_exception.h"

#include <QStringList>
#include <QWidget>

#include <memory>

// What the fake players of one page were asked, kept after the players are gone.
struct FakeHelpVideoLog
{
    struct Player
    {
        QUrl url;
        HttpHeaders headers;
        QStringList calls;
        QStringList captions;
        bool released = false;
    };

    QList<Player> players;
    // The next player's initialize() fails with this message.
    QString initializeFailure;
    // The next player's play() fails with this message.
    QString playFailure;
    qint64 duration = 90'000;
};

// A player without media: it is loaded as soon as it is asked, plays by flag, and writes what
// it was asked to a log that outlives it.
class FakeHelpVideoPlayer : public HelpVideoPlayer
{
    Q_OBJECT

public:
    explicit FakeHelpVideoPlayer(std::shared_ptr<FakeHelpVideoLog> log)
        : m_log(std::move(log))
        , m_index(int(m_log->players.size()))
        , m_initializeFailure(m_log->initializeFailure)
        , m_playFailure(m_log->playFailure)
        , m_view(new QWidget)
    {
        m_log->players.append(FakeHelpVideoLog::Player());
        m_view->setObjectName(QStringLiteral("fake-help-video-view"));
    }
    ~FakeHelpVideoPlayer() override
    {
        entry().released = true;
        delete m_view;
    }

    QCoro::Task<> initialize(QUrl url, HttpHeaders headers) override
    {
        entry().url = url;
        entry().headers = headers;
        entry().calls.append(QStringLiteral("initialize"));
        if (!m_initializeFailure.isEmpty())
            throw AppException(m_initializeFailure);
        m_initialized = true;
        co_return;
    }
    bool isInitialized() const override { return m_initialized; }
    void play() override
    {
        entry().calls.append(QStringLiteral("play"));
        if (!m_playFailure.isEmpty())
            throw AppException(m_playFailure);
        m_playing = true;
        Q_EMIT changed();
    }
    void pause() override
    {
        entry().calls.append(QStringLiteral("pause"));
        m_playing = false;
        Q_EMIT changed();
    }
    void seek(qint64 position) override
    {
        entry().calls.append(QStringLiteral("seek %1").arg(position));
        m_position = position;
        Q_EMIT changed();
    }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_log->duration; }
    bool isPlaying() const override { return m_playing; }
    QString errorDescription() const override { return m_error; }
    double aspectRatio() const override { return 16.0 / 9.0; }
    QWidget *view() const override { return m_view; }
    void setCaptions(HelpCaptions captions) override
    {
        entry().captions.append(captions.captionAt(500));
        HelpVideoPlayer::setCaptions(std::move(captions));
    }

    // What the real player does when its media fails after loading.
    void reportError(const QString &error)
    {
        m_error = error;
        m_playing = false;
        Q_EMIT changed();
    }
    // The position the playback reached.
    void moveTo(qint64 position)
    {
        m_position = position;
        Q_EMIT changed();
    }

private:
    FakeHelpVideoLog::Player &entry() { return m_log->players[m_index]; }

    std::shared_ptr<FakeHelpVideoLog> m_log;
    int m_index;
    QString m_initializeFailure;
    QString m_playFailure;
    QWidget *m_view;
    bool m_initialized = false;
    bool m_playing = false;
    qint64 m_position = 0;
    QString m_error;
};
