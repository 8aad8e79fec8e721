#pragma once

#include <QString>

class QWidget;
class VideoWebView;

// The video web view on Qt WebEngine, from a library of its own loaded here the first time a
// video plays: a page that never plays one never maps the web engine. Throws AppException
// when the library cannot be loaded.
VideoWebView *createWebEngineVideoView(const QString &returnScheme, QWidget *parent = nullptr);
