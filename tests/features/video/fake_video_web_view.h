#pragma once

#include "features/video/playback/video_web_view.h"

#include <QList>
#include <QString>

// A web view that records the pages it is given; tests make it fail or read metadata.
class FakeVideoWebView : public VideoWebView
{
    Q_OBJECT

public:
    using VideoWebView::VideoWebView;

    void setHtml(const QString &html) override { loaded.append(html); }

    QList<QString> loaded;
};
