#pragma once

#include "platform/controls/outlined_card.h"
#include "platform/scope_follower.h"

#include <QByteArray>

class CachedNetworkImage;
class CircularProgressIndicator;
class QPushButton;
class QStackedWidget;
class VideoCardHeader;
class VideoCreationPageState;

// The product image card: the picture (a placeholder box before one is chosen, else 16:9
// with the picture contained), "Choose product image" / "Change image" and, while the library
// holds images, "Choose from gallery".
class VideoProductImageCard : public OutlinedCard
{
    Q_OBJECT

public:
    static constexpr int kPlaceholderHeight = 180;

    explicit VideoProductImageCard(VideoCreationPageState &state, QWidget *parent = nullptr);

    void refresh();

Q_SIGNALS:
    void chooseRequested();
    void galleryRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class BytesView;

    void refreshTexts();
    void placePreview();

    VideoCreationPageState &m_state;
    VideoCardHeader *m_header = nullptr;
    QStackedWidget *m_preview = nullptr;
    QWidget *m_placeholder = nullptr;
    CachedNetworkImage *m_network = nullptr;
    BytesView *m_bytes = nullptr;
    QPushButton *m_choose = nullptr;
    CircularProgressIndicator *m_uploading = nullptr;
    QPushButton *m_gallery = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
