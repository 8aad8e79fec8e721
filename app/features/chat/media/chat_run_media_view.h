#pragma once

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ChatMediaTile;
class ChatRunMedia;
class PhotoLibrary;
class QVBoxLayout;
struct ChatArtifact;

// What the bubble shows of a run's media: "Loading media…", then per artifact not hidden for
// the viewer its tile, its failure or "Preparing…", and the retry button. The view is made
// again when its bubble is bound again; the media object behind it stays with the page.
class ChatRunMediaView : public QWidget
{
    Q_OBJECT

public:
    using OpenPreview = std::function<void(ChatMediaTile *tile)>;

    ChatRunMediaView(ChatRunMedia *media,
                     const PhotoLibrary *library,
                     OpenPreview openPreview,
                     QWidget *parent = nullptr);

    ChatRunMedia *media() const { return m_media; }

Q_SIGNALS:
    // The view was built again: its height may have changed.
    void rebuilt();

private:
    void refresh();
    void showSaved(bool succeeded);
    QWidget *tileView(ChatMediaTile *tile);

    QPointer<ChatRunMedia> m_media;
    const PhotoLibrary *m_library = nullptr;
    OpenPreview m_openPreview;
    QVBoxLayout *m_layout = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
