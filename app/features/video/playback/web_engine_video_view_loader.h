#pragma once

#include <QString>

class QWidget;
class VideoWebView;

// The video web view on Qt WebEngine, from libkestrin_video_web_view, loaded here the first
// time a video plays (WebViewLoader). Throws AppException when the library cannot be loaded.
VideoWebView *createWebEngineVideoView(const QString &returnScheme, QWidget *parent = nullptr);
