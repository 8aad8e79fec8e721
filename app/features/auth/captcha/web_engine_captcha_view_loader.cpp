#include "features/auth/captcha/web_engine_captcha_view_loader.h"

#include "core/lazy_library.h"

CaptchaWebView *createWebEngineCaptchaView(const QString &returnScheme, QWidget *parent)
{
    static LazyLibrary library(QStringLiteral("kestrin_web_view"));
    using Create = CaptchaWebView *(const QString &, QWidget *);
    return library.function<Create>("kestrinCreateCaptchaWebView")(returnScheme, parent);
}
