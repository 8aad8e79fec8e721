// The captcha's entry in libkestrin_web_view.
#include "features/auth/captcha/web_engine_captcha_view.h"

#include "platform/web/web_view_loader.h"

#include <type_traits>

// Gives the view's constructor an unmangled name that can be looked up at run time; the
// static_assert below stops the build if the signature drifts from the loader's.
extern "C" Q_DECL_EXPORT CaptchaWebView *kestrinCreateCaptchaWebView(const QString &returnScheme,
                                                                     QWidget *parent)
{
    return new WebEngineCaptchaView(returnScheme, parent);
}

static_assert(
    std::is_same_v<decltype(kestrinCreateCaptchaWebView), WebViewLoader<CaptchaWebView>::Create>);
