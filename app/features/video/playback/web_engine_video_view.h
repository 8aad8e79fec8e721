#pragma once

#include "features/video/playback/video_web_view.h"

#include "core/app_clock.h"
#include "platform/web/web_engine_surface.h"

// The video web view on Qt WebEngine, off the record and with the engine's default settings,
// so audio and video wait for the user's action. The state of the page's video element is
// read from an isolated script world, which the page's own scripts cannot see or change.
class WebEngineVideoView : public VideoWebView
{
    Q_OBJECT

public:
    // returnScheme: the application's own scheme (WebEngineSurfaceOptions).
    explicit WebEngineVideoView(const QString &returnScheme, QWidget *parent = nullptr);
    ~WebEngineVideoView() override;

    void setHtml(const QString &html) override;

private:
    void pollElement();
    void scheduleProbe();

    WebEngineSurface m_surface;
    bool m_metadataSent = false;
    bool m_failureSent = false;
    AppClock::Timer m_probe;
};
