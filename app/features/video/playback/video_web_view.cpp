/*
 * Defines the constructor alone; loading a page is left to subclasses.
 */
#include "features/video/playback/video_web_view.h"

VideoWebView::VideoWebView(QWidget *parent) : QWidget(parent)
{}
