#pragma once

#include "features/auth/captcha/captcha_web_view.h"

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineUrlSchemeHandler;
class QWebEngineView;

// The captcha web view on Qt WebEngine. It browses off the record, so nothing of the
// challenge stays on disk. The first view prepares the process for the engine
// (WebEngineRuntime): Chromium hands navigations to unregistered schemes to nobody, so the
// return scheme is registered before any engine object exists.
class WebEngineCaptchaView : public CaptchaWebView
{
    Q_OBJECT

public:
    explicit WebEngineCaptchaView(const QString &returnScheme, QWidget *parent = nullptr);
    ~WebEngineCaptchaView() override;

    void load(const QUrl &url) override;

private:
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineUrlSchemeHandler *m_schemeHandler = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
};
