#pragma once

#include "features/video/product_keyframe.h"

#include "features/video/page/video_reportable_card.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QWidget>

class CachedNetworkImage;
class ContentReportButton;
class QLabel;
class QPushButton;
class VideoCreationPageState;

// The product's opening and end keyframes: their status, whether they are out of date, the
// frames side by side and the action that makes or updates them. Reporting the keyframes
// hides the whole card, its action included.
class VideoKeyframeCard : public VideoReportableCard
{
    Q_OBJECT

public:
    // The box a frame that cannot be loaded shows, as the studio's other placeholders.
    static constexpr QRgb kFrameFallbackColor = 0xFFE5E7EB;

    explicit VideoKeyframeCard(VideoCreationPageState &state, QWidget *parent = nullptr);

    // The frames shown: the opening one, then the end one, each only when present.
    static QList<VideoStudio::ProductKeyframe> frames(const VideoCreationPageState &state);
    // Whether the manual action may run now.
    static bool actionEnabled(const VideoCreationPageState &state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct FrameSlot
    {
        QWidget *column = nullptr;
        QWidget *tile = nullptr;
        CachedNetworkImage *image = nullptr;
        QLabel *label = nullptr;
    };

    FrameSlot makeSlot(QWidget *parent);
    void refresh();

    VideoCreationPageState &m_state;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    ContentReportButton *m_report = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_done = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_stale = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_frames = nullptr;
    FrameSlot m_first;
    FrameSlot m_end;
    QPushButton *m_action = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               followReports([this] { refresh(); });
                               refresh();
                           })};
};
