/*
 * Ties a video view to a play button, a slider, a time label and a mute button. User actions go to
 * the view, and the view's change signals come back to refresh(), which redraws the controls from
 * the view's current state. The m_seeking flag is shared between the slider handlers and
 * refresh(), so that playback does not move the handle while the user drags it.
 */
#include "features/video/playback/local_video_player.h"

#include "features/video/playback/video_card_glyphs.h"
#include "features/video/video_texts.h"

#include "platform/video_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Glyph = VideoCardGlyphs::Glyph;

namespace {

constexpr int kIconSize = 20;

// Minutes do not roll over into hours and fractions of a second are dropped: 65,900 ms gives
// "1:05" and 3,725,000 ms gives "62:05". A negative time counts as zero.
QString clock(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return u"%1:%2"_s.arg(seconds / 60).arg(qlonglong(seconds % 60), 2, 10, QChar(u'0'));
}

} // namespace

LocalVideoPlayer::LocalVideoPlayer(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_view = new VideoView(this);
    m_view->setObjectName(u"video-playback-local-view"_s);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_view, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 4);
    bar->setSpacing(8);
    m_play = new QToolButton(this);
    m_play->setObjectName(u"video-playback-play"_s);
    m_play->setIconSize(QSize(kIconSize, kIconSize));
    m_seek = new QSlider(Qt::Horizontal, this);
    m_seek->setObjectName(u"video-playback-seek"_s);
    m_time = new QLabel(this);
    m_time->setStyleSheet(u"color: white;"_s);
    m_mute = new QToolButton(this);
    m_mute->setObjectName(u"video-playback-mute"_s);
    m_mute->setCheckable(true);
    m_mute->setIconSize(QSize(kIconSize, kIconSize));
    bar->addWidget(m_play);
    bar->addWidget(m_seek, 1);
    bar->addWidget(m_time);
    bar->addWidget(m_mute);
    column->addLayout(bar);

    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_view->isPlaying())
            m_view->pause();
        else
            m_view->play();
    });
    // The mute icon is chosen from the button's checked state and not from the view, so the
    // handler refreshes by itself.
    connect(m_mute, &QToolButton::toggled, this, [this](bool muted) {
        m_view->setMuted(muted);
        refresh();
    });
    connect(m_seek, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    // The flag is cleared before the seek, so that a refresh caused by the seek can already place
    // the handle.
    connect(m_seek, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        m_view->seek(m_seek->value());
    });
    // Keys and assistive value changes move the position too; a drag seeks on release.
    connect(m_seek, &QSlider::actionTriggered, this, [this](int) {
        // At this signal Qt has moved sliderPosition() but not yet value(), so reading value()
        // here would seek to the old position.
        if (!m_seeking)
            m_view->seek(m_seek->sliderPosition());
    });
    connect(m_view, &VideoView::positionChanged, this, [this] { refresh(); });
    connect(m_view, &VideoView::durationChanged, this, [this] { refresh(); });
    connect(m_view, &VideoView::playingChanged, this, [this] { refresh(); });
    refresh();
}

void LocalVideoPlayer::setFile(const QString &path)
{
    m_view->setFile(path);
    refresh();
}

QString LocalVideoPlayer::timeLabel(qint64 position, qint64 duration)
{
    return clock(position) + u" / "_s + clock(duration);
}

void LocalVideoPlayer::refresh()
{
    const VideoTexts texts = VideoTexts::of(this);
    // The controls sit on the playback's black stage in either theme, as the web view's own do.
    const QColor color(Qt::white);
    const QColor disabled(Qt::gray);
    m_play->setIcon(VideoCardGlyphs::icon(
        m_view->isPlaying() ? Glyph::pause : Glyph::play, kIconSize, color, disabled, this));
    m_play->setAccessibleName(texts.playPauseLabel());
    m_play->setToolTip(texts.playPauseLabel());
    m_mute->setIcon(VideoCardGlyphs::icon(
        m_mute->isChecked() ? Glyph::muted : Glyph::volume, kIconSize, color, disabled, this));
    m_mute->setAccessibleName(texts.muteLabel());
    m_mute->setToolTip(texts.muteLabel());
    m_seek->setAccessibleName(texts.seekLabel());
    const qint64 duration = m_view->duration();
    // Times are milliseconds in 64 bits while the slider takes int, so a longer duration is
    // capped. The range is set before the value because the slider clamps a value to the range it
    // has at that moment.
    m_seek->setRange(0, int(std::min<qint64>(duration, std::numeric_limits<int>::max())));
    // setValue() does not raise actionTriggered, so following the playback does not cause a seek
    // in turn.
    if (!m_seeking)
        m_seek->setValue(int(m_view->position()));
    m_time->setText(timeLabel(m_view->position(), duration));
}
