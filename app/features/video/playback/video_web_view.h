#pragma once

#include <QWidget>

// The web view a produced video plays in, behind an interface so that tests can drive the
// playback with a view of their own. It loads the playback page as given, with no base URL,
// and tells when its video element has read the video's length or cannot play it.
class VideoWebView : public QWidget
{
    Q_OBJECT

public:
    explicit VideoWebView(QWidget *parent = nullptr);

    virtual void setHtml(const QString &html) = 0;

Q_SIGNALS:
    // The element knows the video's length.
    void metadataLoaded(qint64 durationMs);
    // The element reports an error, or the engine's render process ended: the view cannot play
    // this video. May come more than once.
    void playbackFailed(const QString &reason);
};
