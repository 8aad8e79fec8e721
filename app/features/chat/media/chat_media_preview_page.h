#pragma once

#include "features/chat/chat_artifact.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ChatMediaTile;
class PageScaffold;
class QToolButton;

// A run's image or clip over the whole window: the title, the report button and save in the
// bar, the picture in a zoom viewer or the clip's player below. Once the artifact is hidden
// for the viewer the page shows the hidden notice instead. It holds the tile's folder, so
// the files stay while it is open even when the tile has gone.
class ChatMediaPreviewPage : public QWidget
{
    Q_OBJECT

public:
    ChatMediaPreviewPage(ChatMediaTile *tile,
                         std::function<QCoro::Task<>()> onSave,
                         QWidget *parent = nullptr);
    ~ChatMediaPreviewPage() override;

    bool isSaving() const { return m_saving; }
    bool showsNotice() const { return m_notice; }
    void close();

private:
    void rebuild();
    QCoro::Task<> save();

    QPointer<ChatMediaTile> m_tile;
    std::shared_ptr<const void> m_folder;
    QString m_title;
    bool m_video = false;
    QString m_mediaFile;
    QString m_playerFile;
    ChatArtifact m_artifact;
    std::function<QCoro::Task<>()> m_onSave;
    bool m_saving = false;
    bool m_notice = false;
    PageScaffold *m_scaffold = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { rebuild(); })};
};
