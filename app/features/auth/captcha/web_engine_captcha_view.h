#pragma once

#include "features/auth/captcha/captcha_web_view.h"

#include "platform/web/web_engine_surface.h"

// The captcha web view on Qt WebEngine, off the record so that nothing of the challenge stays
// on disk. Chromium hands navigations to unregistered schemes to nobody, so the surface
// registers the return scheme before any engine object exists, and refuses to load it.
class WebEngineCaptchaView : public CaptchaWebView
{
    Q_OBJECT

public:
    explicit WebEngineCaptchaView(const QString &returnScheme, QWidget *parent = nullptr);

    void load(const QUrl &url) override;

private:
    WebEngineSurface m_surface;
};
