#pragma once

#include <QString>

class CaptchaWebView;
class QWidget;

// The captcha web view on Qt WebEngine, from a library of its own that is loaded here the
// first time: runs that never show the captcha never map the web engine or a GL driver.
// Throws AppException when the library cannot be loaded.
CaptchaWebView *createWebEngineCaptchaView(const QString &returnScheme, QWidget *parent = nullptr);
