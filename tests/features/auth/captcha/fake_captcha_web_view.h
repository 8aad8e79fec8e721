#pragma once

#include "features/auth/captcha/captcha_web_view.h"

#include <QList>

// A web view that loads nothing: the test plays the page's navigations and notifications.
class FakeCaptchaWebView : public CaptchaWebView
{
public:
    using CaptchaWebView::CaptchaWebView;

    void load(const QUrl &url) override { loads.append(url); }
    // Whether the page let the navigation go on.
    bool navigate(const QUrl &url) const { return allowsNavigation(url); }

    QList<QUrl> loads;
};
