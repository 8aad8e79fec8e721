/*
 * Creates captcha views through a loader held in a function-local static, so that later calls
 * reuse the same loader.
 */
#include "features/auth/captcha/web_engine_captcha_view_loader.h"

#include "platform/web/web_view_loader.h"

CaptchaWebView *createWebEngineCaptchaView(const QString &returnScheme, QWidget *parent)
{
    static WebViewLoader<CaptchaWebView> loader(QStringLiteral("kestrin_web_view"),
                                                "kestrinCreateCaptchaWebView");
    return loader.create(returnScheme, parent);
}
