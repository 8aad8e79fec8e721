#pragma once

#include "features/video/video_artifact.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class CachedNetworkImage;
class PageAppBar;
class QPushButton;
class QToolButton;
class VideoCreationPageState;

// A library image on a page of its own: its name (or "Preview"), "Use as product image",
// Download, and the picture contained in the body. Taking the image closes the page first,
// so the workspace shows what the choice started.
class VideoImageArtifactPage : public QWidget
{
    Q_OBJECT

public:
    VideoImageArtifactPage(VideoCreationPageState &state,
                           VideoStudio::VideoArtifact artifact,
                           QWidget *parent = nullptr);

    PageAppBar *appBar() const { return m_appBar; }
    QPushButton *useButton() const { return m_use; }
    QToolButton *downloadButton() const { return m_download; }
    CachedNetworkImage *image() const { return m_image; }

private:
    void refresh();
    void useAsProductImage();

    // The workspace may close under a page pushed above it.
    QPointer<VideoCreationPageState> m_state;
    VideoStudio::VideoArtifact m_artifact;
    PageAppBar *m_appBar = nullptr;
    QPushButton *m_use = nullptr;
    QToolButton *m_download = nullptr;
    CachedNetworkImage *m_image = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};

// The image page of artifact on the navigator of context, unless the image is hidden as
// reported.
void openVideoImageArtifact(QWidget *context,
                            VideoCreationPageState &state,
                            const VideoStudio::VideoArtifact &artifact);
