#pragma once

#include "platform/scope_follower.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QSlider;
class QToolButton;
class VideoView;

// A run's clip from its tile folder: it plays only the file that folder's "player.html"
// names beside it (nothing else is ever loaded), paused until the user starts it, with play,
// pause and a position slider; the picture is contained on black.
class ChatLocalVideo : public QWidget
{
    Q_OBJECT

public:
    explicit ChatLocalVideo(const QString &playerFile, QWidget *parent = nullptr);

    // The media file player.html names, when it is a plain file name in the same folder.
    static std::optional<QString> mediaFileOf(const QString &playerFile);

    VideoView *video() const { return m_video; }
    bool hasFailed() const { return m_failed; }
    QToolButton *playButton() const { return m_play; }
    QSlider *positionSlider() const { return m_position; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshTexts();
    void refreshControls();

    VideoView *m_video = nullptr;
    QLabel *m_failedLabel = nullptr;
    QToolButton *m_play = nullptr;
    QSlider *m_position = nullptr;
    bool m_failed = false;
    bool m_seeking = false;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
