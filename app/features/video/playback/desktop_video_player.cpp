/*
 * Swaps between a play button and a live playback in the same frame. Whether m_playback is set is
 * the whole playing state: play() creates it, stop() deletes it, and painting and layout look at
 * it. followNavigation() listens to the root navigator, and each navigation change that leaves the
 * player off the current route ends in stop(). frameRect() is the one source of geometry for the
 * frame, the button and the playback.
 */
#include "features/video/playback/desktop_video_player.h"

#include "features/video/playback/video_card_glyphs.h"
#include "features/video/playback/video_result_playback.h"
#include "features/video/video_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRadius = 12;
constexpr int kIconSize = 18;

} // namespace

DesktopVideoPlayer::DesktopVideoPlayer(VideoStudio::VideoGenerationResult result,
                                       VideoPlaybackInputs inputs,
                                       QWidget *parent)
    : QWidget(parent), m_result(std::move(result)), m_inputs(std::move(inputs))
{
    setObjectName(u"video-creation-desktop-player"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_play = new QPushButton(this);
    m_play->setObjectName(u"video-creation-play-video"_s);
    connect(m_play, &QPushButton::clicked, this, [this] { play(); });
    refresh();
}

void DesktopVideoPlayer::play()
{
    if (m_playback)
        return;
    m_playback = new VideoResultPlayback(m_result.url, true, m_inputs, this);
    // Placed by hand, since resizeEvent() only moves a playback that already exists.
    m_playback->setGeometry(frameRect());
    m_playback->show();
    m_play->hide();
}

void DesktopVideoPlayer::stop()
{
    if (!m_playback)
        return;
    // Deleted now, not later: the web view and its sound stop with it.
    delete m_playback;
    // The QPointer has cleared itself by now, so the repaint that refresh() requests uses the idle
    // colour.
    m_play->show();
    refresh();
}

void DesktopVideoPlayer::followNavigation()
{
    AppNavigator *root = AppNavigator::rootOf(this);
    // Runs on every scope change, so an unchanged root must return early to keep a single
    // connection.
    if (root == m_followed)
        return;
    // Harmless the first time, when no connection has been made yet.
    disconnect(m_navigation);
    m_followed = root;
    if (root) {
        m_navigation = connect(root, &AppNavigator::navigationChanged, this, [this] {
            if (!onCurrentRoute())
                stop();
        });
    }
}

bool DesktopVideoPlayer::onCurrentRoute() const
{
    // The nearest page scaffold decides alone. Only without one are the navigators asked, and each
    // of them must show the player's route; with neither, the player counts as current.
    for (const QWidget *widget = this; widget; widget = widget->parentWidget()) {
        if (const auto *scaffold = qobject_cast<const PageScaffold *>(widget))
            return scaffold->isCurrentPage();
    }
    for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (const auto *navigator = qobject_cast<const AppNavigator *>(widget)) {
            if (!navigator->isCurrent(this))
                return false;
        }
    }
    return true;
}

QSize DesktopVideoPlayer::sizeHint() const
{
    return {kMaxWidth, kMaxHeight};
}

int DesktopVideoPlayer::heightForWidth(int width) const
{
    // A width of 320 gives 180, while 800 would give 450 and is held at 360.
    return std::min(kMaxHeight, width * 9 / 16);
}

QRect DesktopVideoPlayer::frameRect() const
{
    // 16:9 inside the box, at most 720 by 360, centred.
    int frameWidth = std::min(width(), kMaxWidth);
    int frameHeight = frameWidth * 9 / 16;
    // Too tall a frame is refitted from its height. In a 720 by 360 box the width asks for 405, so
    // the height becomes 360 and the width 640.
    if (frameHeight > std::min(height(), kMaxHeight)) {
        frameHeight = std::min(height(), kMaxHeight);
        frameWidth = frameHeight * 16 / 9;
    }
    return QRect((width() - frameWidth) / 2, (height() - frameHeight) / 2, frameWidth, frameHeight);
}

// The event is not used, which lets refresh() call this with null to lay out again.
void DesktopVideoPlayer::resizeEvent(QResizeEvent *)
{
    if (m_playback)
        m_playback->setGeometry(frameRect());
    const QSize hint = m_play->sizeHint();
    m_play->setGeometry(
        QRect(frameRect().center() - QPoint(hint.width() / 2, hint.height() / 2), hint));
}

void DesktopVideoPlayer::refresh()
{
    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_play->setText(texts.playVideoLabel());
    m_play->setIconSize(QSize(kIconSize, kIconSize));
    m_play->setIcon(VideoCardGlyphs::icon(VideoCardGlyphs::Glyph::play,
                                          kIconSize,
                                          theme.components.filledButton.foreground,
                                          theme.colors.textDisabled,
                                          this));
    // New text or a new icon can change the button's preferred size, so it is resized and then
    // centred again.
    m_play->resize(m_play->sizeHint());
    resizeEvent(nullptr);
    update();
}

void DesktopVideoPlayer::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(frameRect()), kRadius, kRadius);
    // Black lies behind a running playback, the theme's surface colour behind the button.
    painter.fillPath(frame, m_playback ? QColor(Qt::black) : theme.scheme.surfaceContainerHighest);
}
