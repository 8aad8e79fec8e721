#pragma once

#include <QString>

class CaptchaWebView;
class QWidget;

// The captcha web view on Qt WebEngine, from libkestrin_web_view, loaded here the first time
// (WebViewLoader). Throws AppException when the library cannot be loaded.
CaptchaWebView *createWebEngineCaptchaView(const QString &returnScheme, QWidget *parent = nullptr);
