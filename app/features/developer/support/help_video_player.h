#pragma once

#include "core/http/http_headers.h"
#include "features/developer/support/help_captions.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

// The player of a help video, as the video page drives it. Tests put a fake in its place.
class HelpVideoPlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Loads url, sending headers with its requests; ends when the media is loaded, or throws
    // the player's error. Called once.
    virtual QCoro::Task<> initialize(QUrl url, HttpHeaders headers) = 0;
    virtual bool isInitialized() const = 0;

    // play() throws when the video cannot be played.
    virtual void play() = 0;
    virtual void pause() = 0;
    // In milliseconds from the start; throws when the video cannot seek.
    virtual void seek(qint64 position) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;
    // Empty while the video plays fine.
    virtual QString errorDescription() const = 0;
    // Width over height; 16:9 until the first frame tells.
    virtual double aspectRatio() const = 0;
    // The widget the frames are shown in, owned by the player; the page lays it out.
    virtual QWidget *view() const = 0;

    virtual void setCaptions(HelpCaptions captions);
    bool hasCaptions() const { return m_captions.has_value(); }
    // The caption of the current position; empty without captions.
    QString caption() const;

Q_SIGNALS:
    // Any of the above changed: position, duration, playing, error, frame size, captions.
    void changed();

private:
    std::optional<HelpCaptions> m_captions;
};
