/*
 * Holds the decision that may stop a navigation; while none is set, every URL is let through.
 */
#include "features/auth/captcha/captcha_web_view.h"

CaptchaWebView::CaptchaWebView(QWidget *parent) : QWidget(parent)
{}

void CaptchaWebView::setNavigationDecision(NavigationDecision decision)
{
    m_decision = std::move(decision);
}

bool CaptchaWebView::allowsNavigation(const QUrl &url) const
{
    return !m_decision || m_decision(url);
}
