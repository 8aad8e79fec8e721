#pragma once

#include "platform/scope_follower.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class VideoPlayback;

// Plays a local video file, or media through a MediaStreamRelay, and paints its frames, fitted to
// the widget with their aspect ratio kept and the rest left to the parent. The frames come through
// a video sink and are painted like any widget content, so grab() and offscreen runs see them (a
// QVideoWidget is a native window of its own). When the file cannot be played the view shows a
// notice instead. The player (Qt Multimedia) is loaded when the first file is set.
class VideoView : public QWidget
{
    Q_OBJECT

public:
    explicit VideoView(QWidget *parent = nullptr);
    ~VideoView() override;

    // Loads path paused at its start; an empty path unloads. Clears an earlier error.
    void setFile(const QString &path);
    QString file() const { return m_file; }
    // Loads a live relay's address (MediaStreamRelay::url()) paused at its start; the view's
    // player takes the relay. Any other URL fails without reaching the player. An empty URL
    // unloads.
    void setUrl(const QUrl &url);

    void play();
    void pause();
    // In milliseconds from the start.
    void seek(qint64 position);

    // In milliseconds; the duration is 0 until the file is loaded.
    qint64 position() const;
    qint64 duration() const;
    bool isPlaying() const { return m_playing; }

    bool isMuted() const;
    void setMuted(bool muted);

    bool hasError() const { return m_failed; }
    // The error is that the player's library could not be loaded.
    bool backEndMissing() const { return m_backEndMissing; }
    // The player's own description, for logs; the view shows a text of its own.
    QString errorDetail() const { return m_errorDetail; }

    // The frame painted last, upright; null before the first frame.
    QImage currentFrame() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The source is open and playable.
    void loaded();
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void playingChanged(bool playing);
    void frameChanged();
    void errorOccurred(const QString &detail);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The player, loaded on first use; none, after a failure, when it cannot be loaded.
    VideoPlayback *playback();
    void showFrame();
    void followPlaying(bool playing);
    void fail(const QString &detail);
    void clearError();
    // Forgets the source shown last, its frame and its error.
    void reset();

    QString m_file;
    bool m_hasUrl = false;
    bool m_playing = false;
    bool m_failed = false;
    bool m_backEndMissing = false;
    bool m_muted = false;
    QString m_errorDetail;
    QSize m_frameSize;
    QPointer<VideoPlayback> m_playback;
    ScopeFollower m_scopes;
};
