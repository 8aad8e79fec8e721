// The entry of libkestrin_video_web_view, the video studio's part that links Qt WebEngine.
#include "features/video/playback/web_engine_video_view.h"

extern "C" Q_DECL_EXPORT VideoWebView *kestrinCreateVideoWebView(const QString &returnScheme,
                                                                 QWidget *parent)
{
    return new WebEngineVideoView(returnScheme, parent);
}
