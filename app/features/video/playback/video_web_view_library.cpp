// The entry of libkestrin_video_web_view, the video studio's part that links Qt WebEngine.
#include "features/video/playback/web_engine_video_view.h"

#include "platform/web/web_view_loader.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT VideoWebView *kestrinCreateVideoWebView(const QString &returnScheme,
                                                                 QWidget *parent)
{
    return new WebEngineVideoView(returnScheme, parent);
}

static_assert(
    std::is_same_v<decltype(kestrinCreateVideoWebView), WebViewLoader<VideoWebView>::Create>);
