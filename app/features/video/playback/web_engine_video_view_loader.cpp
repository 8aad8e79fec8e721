/*
 * Hands each request for a web engine view to one shared loader.
 */
#include "features/video/playback/web_engine_video_view_loader.h"

#include "platform/web/web_view_loader.h"

VideoWebView *createWebEngineVideoView(const QString &returnScheme, QWidget *parent)
{
    // Static, so later calls reuse the loader made at the first.
    static WebViewLoader<VideoWebView> loader(QStringLiteral("kestrin_video_web_view"),
                                              "kestrinCreateVideoWebView");
    return loader.create(returnScheme, parent);
}
