// The entry of libkestrin_web_view, the one part of the program that links Qt WebEngine.
#include "features/auth/captcha/web_engine_captcha_view.h"

extern "C" Q_DECL_EXPORT CaptchaWebView *kestrinCreateCaptchaWebView(const QString &returnScheme,
                                                                     QWidget *parent)
{
    return new WebEngineCaptchaView(returnScheme, parent);
}
