#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;
class VideoService;
class VideoWebView;

// What a video's playback needs from outside: the media cache for the local player, and the
// web view, which tests replace.
struct VideoPlaybackInputs
{
    using Progress = std::function<void(qint64 received, qint64 total)>;
    using CachedFile = std::function<QCoro::Task<QString>(QString url, Progress progress)>;
    using WebViewFactory = std::function<VideoWebView *(QWidget *parent)>;

    // The local file of a video, through the media cache; empty: no local player.
    CachedFile cachedFile;
    // The web engine's view when empty.
    WebViewFactory makeWebView;
    // The application's own URL scheme, which the web engine must learn before its first view.
    QString returnScheme;

    // Over the video service's media cache.
    static VideoPlaybackInputs over(VideoService &videos, const QString &returnScheme);
};
