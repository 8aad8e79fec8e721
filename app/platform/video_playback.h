#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class MediaStreamRelay;

// The player behind a VideoView, in a library of its own (Qt Multimedia) that is loaded the
// first time a video is played.
class VideoPlayback : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The loader of that library: a new player, or an AppException when it cannot be loaded.
    static VideoPlayback *create(QObject *parent);

    // A local file; an empty path unloads.
    virtual void setFile(const QString &path) = 0;
    // A live relay's address (MediaStreamRelay::url()): the player takes that relay and
    // deletes it once it plays something else or goes. Any other URL fails without reaching
    // the back end, so no remote address and no header ever does.
    virtual void setUrl(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 position) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;

    // The newest frame, upright; null before the first one and after clearFrame().
    virtual QImage currentFrame() const = 0;
    virtual QSize frameSize() const = 0;
    virtual void clearFrame() = 0;

Q_SIGNALS:
    // The source is open and playable; a background copy of it may start now.
    void loaded();
    // A new frame; an empty one (the player stopping) keeps the last.
    void frameChanged();
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void playingChanged(bool playing);
    // The file cannot be played, in the back end's words; may come more than once.
    void failed(const QString &detail);

protected:
    // Takes the relay at url in place of the one taken last; false, and none kept, when url
    // is no live relay's.
    bool takeRelay(const QUrl &url);
    // Deletes the relay taken last, which closes it.
    void releaseRelay();

private:
    QPointer<MediaStreamRelay> m_relay;
};
