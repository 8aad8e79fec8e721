#include "features/video/playback/web_engine_video_view_loader.h"

#include "core/lazy_library.h"

VideoWebView *createWebEngineVideoView(const QString &returnScheme, QWidget *parent)
{
    static LazyLibrary library(QStringLiteral("kestrin_video_web_view"));
    using Create = VideoWebView *(const QString &, QWidget *);
    return library.function<Create>("kestrinCreateVideoWebView")(returnScheme, parent);
}
